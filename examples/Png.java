package examples;

import com.dax.pixcraft.codec.png.Decoder;
import com.dax.pixcraft.codec.png.Encoder;
import com.dax.pixcraft.pxcr.Image;
import java.io.IOException;

/** PNG. */
public record Png() implements Format {
  @Override
  public void write(Image picture, Object out) throws IOException {
    // The encode ends the handle, so there is nothing to free.
    Encoder.encode(out, picture, Encoder.encode_init(), Encoder.INTERLACE_NONE);
  }

  @Override
  public Image read(Object in) throws IOException {
    int decoder = Decoder.decode_init(in);
    try {
      int[] info = new int[Decoder.INFO_LENGTH];
      Decoder.createImage(decoder, info);
      int type = info[0], channels = info[1], width = info[2], height = info[3], stride = info[4];
      Format.require(channels > 0 && type == Image.TYPE_U8);

      Image picture = new Image(type, channels, width, height, stride, new byte[height * stride]);
      Format.require(Decoder.decode(decoder) != 0 && Decoder.SetData(picture, decoder) != 0);
      return picture;
    } finally {
      Decoder.decode_free(decoder);
    }
  }
}
