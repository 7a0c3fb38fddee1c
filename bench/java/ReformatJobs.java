import com.dax.pixcraft.codec.vazu.Util;
import com.dax.pixcraft.pxcr.Image;

final class ReformatJobs {
  /** Settings: width, height. */
  static Runnable reformat(byte[] source, int[] settings) {
    int width = settings[0], height = settings[1];
    Object[] to = {new byte[source.length]}, from = {source};
    int[] offsets = {0};
    return () -> Util.Reformat(to, from, 1, width, height, Image.TYPE_U8, offsets, width, 1, Image.TYPE_U8, offsets, width, 1);
  }

  static Runnable arraycopy(byte[] source, int[] settings) {
    byte[] copy = new byte[source.length];
    return () -> System.arraycopy(source, 0, copy, 0, source.length);
  }
}
