import com.dax.pixcraft.codec.png.Decoder;
import com.dax.pixcraft.codec.png.Encoder;
import com.dax.pixcraft.pxcr.Image;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;

final class PngJobs {
  static Runnable decode(byte[] file, int[] settings) {
    return () -> {
      int handle = Decoder.decode_init(new ByteArrayInputStream(file));
      int[] info = new int[Decoder.INFO_LENGTH];
      Decoder.createImage(handle, info);
      Image image = new Image(info[0], info[1], info[2], info[3], info[4], new byte[info[3] * info[4]]);
      boolean decoded = Decoder.decode(handle) != 0 && Decoder.SetData(image, handle) != 0;
      Decoder.decode_free(handle);
      if (!decoded) throw new IllegalStateException("the decode failed");
    };
  }

  /** Settings: width, height. */
  static Runnable encode(byte[] rgb, int[] settings) {
    Image image = new Image(Image.TYPE_U8, 3, settings[0], settings[1], 3 * settings[0], rgb);
    return () -> Encoder.encode(new ByteArrayOutputStream(), image, Encoder.encode_init(), Encoder.INTERLACE_NONE);
  }
}
