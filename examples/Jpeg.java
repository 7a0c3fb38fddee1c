package examples;

import com.dax.pixcraft.codec.jpeg.Decoder;
import com.dax.pixcraft.codec.jpeg.Encoder;
import com.dax.pixcraft.pxcr.Image;
import java.io.IOException;

/** JPEG and JPEG-LS. The mode is one of the encoder's; the quality counts only for DCT. */
public record Jpeg(int mode, int quality) implements Format {
  @Override
  public void write(Image picture, Object out) throws IOException {
    int encoder = Encoder.njpeg_encode_init();
    try {
      Encoder.nSetMode(encoder, mode);
      Encoder.nSetQuality(encoder, quality);
      Encoder.nSetHuffman(encoder, Encoder.HUFFMAN_OPTIMISED);
      Encoder.njpeg_encode(out, picture, encoder);
    } finally {
      Encoder.njpeg_encode_free(encoder);
    }
  }

  @Override
  public Image read(Object in) throws IOException {
    int decoder = Decoder.njpeg_decode_init(in);
    try {
      int[] info = new int[Decoder.INFO_LENGTH];
      Decoder.njpeg_decode(decoder, info);
      Format.require(info[Decoder.INFO_CHANNELS] > 0 && info[Decoder.INFO_TYPE] == Image.TYPE_U8);

      int height = info[Decoder.INFO_HEIGHT], stride = info[Decoder.INFO_STRIDE];
      Image picture = new Image(Image.TYPE_U8, info[Decoder.INFO_CHANNELS], info[Decoder.INFO_WIDTH], height, stride,
          new byte[height * stride]);
      Decoder.nSetData(picture, height * stride, decoder);
      return picture;
    } finally {
      Decoder.njpeg_decode_free(decoder);
    }
  }
}
