import com.dax.pixcraft.codec.jpeg.Encoder;
import com.dax.pixcraft.pxcr.Image;
import java.io.ByteArrayOutputStream;

final class JpegEncodeJobs {
  /** Packed 8-bit RGB. Settings: width, height, mode, quality, Huffman tables. */
  static Runnable encode(byte[] rgb, int[] settings) {
    Image image = new Image(Image.TYPE_U8, 3, settings[0], settings[1], 3 * settings[0], rgb);
    ByteArrayOutputStream out = new ByteArrayOutputStream();
    return () -> {
      out.reset();
      int encoder = Encoder.njpeg_encode_init();
      Encoder.nSetMode(encoder, settings[2]);
      Encoder.nSetQuality(encoder, settings[3]);
      Encoder.nSetHuffman(encoder, settings[4]);
      Encoder.njpeg_encode(out, image, encoder);
      Encoder.njpeg_encode_free(encoder);
    };
  }
}
