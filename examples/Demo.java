import com.dax.pixcraft.codec.vazu.Util;
import com.dax.pixcraft.pxcr.Image;
import java.util.Arrays;

/** Converts a few samples from floats to bytes. */
public final class Demo {
  public static void main(String[] args) {
    float[] source = {-3f, 0.9f, 127.5f, 300f};
    byte[] samples = new byte[source.length];
    Util.Reformat(new Object[] {samples}, new Object[] {source}, 1, 4, 1, Image.TYPE_U8, new int[1], 4, 1,
        Image.TYPE_F32, new int[1], 4, 1);
    System.out.println(Arrays.toString(samples));
  }
}
