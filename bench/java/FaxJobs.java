import static com.dax.pixcraft.codec.g3fax.Decoder.*;
import static com.dax.pixcraft.codec.g3fax.Encoder.*;
import static com.dax.pixcraft.codec.g4fax.Decoder.*;
import static com.dax.pixcraft.codec.g4fax.Encoder.*;

/** Settings: group, width, height, k, options. */
final class FaxJobs {
  private record Page(boolean g3, int width, int height, int k, int options) {
    Page(int[] settings) {
      this(settings[0] == 3, settings[1], settings[2], settings[3], settings[4]);
    }

    int rowBytes() {
      return (width + 7) / 8;
    }
  }

  static Runnable decodePage(byte[] coded, int[] settings) {
    Page p = new Page(settings);
    byte[] raster = new byte[p.rowBytes() * p.height];
    return () -> require(raster.length == (p.g3
        ? G3FAXDecode(raster, coded, p.width, p.height, p.options)
        : G4FAXDecode(raster, coded, p.width, p.height, p.options)));
  }

  static Runnable encodePage(byte[] raster, int[] settings) {
    Page p = new Page(settings);
    byte[] coded = new byte[raster.length];
    return () -> require(0 < (p.g3
        ? G3FAXEncode(coded, raster, p.width, p.height, p.k, p.options)
        : G4FAXEncode(coded, raster, p.width, p.height, p.options)));
  }

  static Runnable decodeRows(byte[] coded, int[] settings) {
    Page p = new Page(settings);
    byte[] raster = new byte[p.rowBytes() * p.height];
    return () -> {
      int handle = p.g3
          ? G3FAXDecoderInit(p.width, p.height, p.options)
          : G4FAXDecoderInit(p.width, p.height, p.options);
      for (int row = 0, at = 0, count = 0; count >= 0; row += p.rowBytes(), at += count) {
        count = p.g3
            ? G3FAXDecodeLine(handle, raster, row, coded, at)
            : G4FAXDecodeLine(handle, raster, row, coded, at);
      }
      require(raster.length == (p.g3 ? G3FAXDecoderFini(handle) : G4FAXDecoderFini(handle)));
    };
  }

  static Runnable encodeRows(byte[] raster, int[] settings) {
    Page p = new Page(settings);
    byte[] coded = new byte[raster.length];
    return () -> {
      int handle = p.g3
          ? G3FAXEncoderInit(p.width, p.height, p.k, p.options)
          : G4FAXEncoderInit(p.width, p.height, p.options);
      int at = 0;
      for (int row = 0; row < raster.length; row += p.rowBytes()) {
        int count = p.g3
            ? G3FAXEncodeLine(handle, coded, at, raster, row)
            : G4FAXEncodeLine(handle, coded, at, raster, row);
        require(count >= 0);
        at += count;
      }
      require(0 <= (p.g3 ? G3FAXEncoderFini(handle, coded, at) : G4FAXEncoderFini(handle, coded, at)));
    };
  }

  private static void require(boolean succeeded) {
    if (!succeeded) throw new IllegalStateException("the fax codec failed");
  }
}
