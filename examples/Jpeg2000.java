package examples;

import com.dax.pixcraft.codec.jp2k.Decoder;
import com.dax.pixcraft.codec.jp2k.Encoder;
import com.dax.pixcraft.codec.jp2k.Params;
import com.dax.pixcraft.pxcr.Image;
import java.io.IOException;

/** JPEG 2000. The rate is the file's size over the picture's, or 0 for lossless. The streams must seek. */
public record Jpeg2000(double rate) implements Format {
  @Override
  public void write(Image picture, Object out) throws IOException {
    Params params = new Params();
    params.enablemct = 1;
    params.wavemode = rate == 0 ? Params.REVERSIBLE : Params.IRREVERSIBLE;

    int encoder = Encoder.encode_init(out, 0);
    try {
      Format.require(Encoder.encode_params(encoder, params) == 0);
      Format.require(Encoder.encode_rate(encoder, rate, 0) == 0);
      Format.require(Encoder.encode(encoder, new Object[] {picture}, 0) == 0);
    } finally {
      Encoder.encode_free(encoder);
    }
  }

  @Override
  public Image read(Object in) throws IOException {
    int decoder = Decoder.decode_init(in, 0);
    try {
      Image picture = new Image();
      Format.require(Decoder.decode_comp_size(decoder, picture, 0) == 0 && picture.type == Image.TYPE_U8);
      picture.data = new byte[Math.multiplyExact(picture.height, picture.stride)];
      Format.require(Decoder.decode(decoder, new Object[] {picture}, 0) == 0);
      return picture;
    } finally {
      Decoder.decode_free(decoder);
    }
  }
}
