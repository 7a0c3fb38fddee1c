import com.dax.pixcraft.codec.jpeg.Decoder;
import com.dax.pixcraft.pxcr.Image;
import java.io.ByteArrayInputStream;

final class JpegDecodeJobs {
  /** Decodes a file of 8-bit samples into an image that is kept from one run to the next. */
  static Runnable decode(byte[] file, int[] settings) {
    Image image = new Image(Image.TYPE_U8, 1, 1, 1, 1, new byte[1]);
    return () -> {
      int[] info = new int[Decoder.INFO_LENGTH];
      int decoder = Decoder.njpeg_decode_init(new ByteArrayInputStream(file));
      Decoder.njpeg_decode(decoder, info);
      int bytes = info[Decoder.INFO_HEIGHT] * info[Decoder.INFO_STRIDE];
      if (((byte[]) image.data).length < bytes) image.data = new byte[bytes];
      Decoder.nSetData(image, bytes, decoder);
      Decoder.njpeg_decode_free(decoder);
    };
  }
}
