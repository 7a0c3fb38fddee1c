package examples;

import static com.dax.pixcraft.codec.g3fax.Decoder.G3FAXDecode;
import static com.dax.pixcraft.codec.g3fax.Encoder.G3FAXEncode;
import static com.dax.pixcraft.codec.g4fax.Decoder.G4FAXDecode;
import static com.dax.pixcraft.codec.g4fax.Encoder.G4FAXEncode;

import java.io.IOException;
import java.util.Arrays;

/** Fax pages of group 3 or 4. They are bare bit streams, so their size must be known from elsewhere. */
public record Fax(int group, int width, int height) {
  private static final int OPTIONS = 0;
  private static final int K = 4; // in group 3, every fourth row stands alone

  /** The raster has one bit a pixel, 1 for black, and each of its rows starts a new byte. */
  public byte[] encode(byte[] raster) throws IOException {
    byte[] page = new byte[(width + 16) * (height + 1)]; // enough for any picture
    int length = group == 3
        ? G3FAXEncode(page, raster, width, height, K, OPTIONS)
        : G4FAXEncode(page, raster, width, height, OPTIONS);
    Format.require(length >= 0);
    return Arrays.copyOf(page, length);
  }

  public byte[] decode(byte[] page) throws IOException {
    byte[] raster = new byte[(width + 7) / 8 * height];
    int length = group == 3
        ? G3FAXDecode(raster, page, width, height, OPTIONS)
        : G4FAXDecode(raster, page, width, height, OPTIONS);
    Format.require(length == raster.length);
    return raster;
  }
}
