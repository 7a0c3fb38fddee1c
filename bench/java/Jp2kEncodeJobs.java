import com.dax.pixcraft.codec.jp2k.Encoder;
import com.dax.pixcraft.codec.jp2k.Params;
import com.dax.pixcraft.codec.jp2k.Size;
import com.dax.pixcraft.pxcr.Image;
import java.nio.ByteBuffer;

final class Jp2kEncodeJobs {
  private record Sink(ByteBuffer file) {
    public void write(byte[] bytes, int offset, int count) {
      file.put(bytes, offset, count);
    }

    public void seek(long position) {
      file.position((int) position);
    }
  }

  /** Settings: width, height, compression ratio or 0 for lossless, tile side or 0 for one call and one tile. */
  static Runnable encode(byte[] rgb, int[] settings) {
    int width = settings[0], height = settings[1], ratio = settings[2], side = settings[3];
    Params params = new Params();
    params.enablemct = 1;
    params.wavemode = ratio == 0 ? Params.REVERSIBLE : Params.IRREVERSIBLE;
    Size size = new Size();
    size.xsize = width;
    size.ysize = height;
    size.xtsize = side == 0 ? width : side;
    size.ytsize = side == 0 ? height : side;
    ByteBuffer file = ByteBuffer.allocate(rgb.length);
    return () -> {
      int encoder = Encoder.encode_init(new Sink(file.clear()), 0);
      int failed = Encoder.encode_set_mode(encoder, side == 0 ? Encoder.MODE_COMPOSITE : Encoder.MODE_TILE)
          | Encoder.encode_size(encoder, size)
          | Encoder.encode_params(encoder, params)
          | Encoder.encode_rate(encoder, ratio == 0 ? 0 : 1.0 / ratio, 0);
      int tile = 0;
      for (int y = 0; y < height; y += size.ytsize) {
        for (int x = 0; x < width; x += size.xtsize) {
          // All of the picture from the tile's corner on, of which the encoder must touch the tile only.
          Image rest = new Image(Image.TYPE_U8, 3, width - x, height - y, 3 * width, rgb);
          rest.offset = 3 * (y * width + x);
          failed |= Encoder.encode(encoder, new Object[] {rest}, tile++);
        }
      }
      Encoder.encode_free(encoder);
      if (failed != 0) throw new IllegalStateException("cannot encode");
    };
  }
}
