import com.dax.pixcraft.codec.jp2k.Decoder;
import com.dax.pixcraft.codec.jp2k.Size;
import com.dax.pixcraft.pxcr.Image;
import java.io.ByteArrayInputStream;

final class Jp2kDecodeJobs {
  private static final class SeekableInput extends ByteArrayInputStream {
    SeekableInput(byte[] bytes) {
      super(bytes);
    }

    public void seek(long position) {
      pos = (int) position;
    }
  }

  /** Settings: the mode. A file for a mode other than TILE has one tile. */
  static Runnable decode(byte[] file, int[] settings) {
    SeekableInput in = new SeekableInput(file);
    Image image = new Image();
    return () -> {
      int decoder = Decoder.decode_init(in, 0);
      Size size = new Size();
      int failures = Decoder.decode_set_mode(decoder, settings[0]);
      failures += Decoder.decode_size(decoder, size) + Decoder.decode_comp_size(decoder, image, 0);
      if (image.data == null) image.data = new byte[image.stride * image.height];
      for (int tile = 0; tile < size.nxtiles * size.nytiles; tile++) {
        failures += Decoder.decode(decoder, new Object[] {image}, tile);
      }
      Decoder.decode_free(decoder);
      if (failures != 0) throw new IllegalStateException("the decode failed");
    };
  }
}
