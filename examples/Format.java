package examples;

import com.dax.pixcraft.pxcr.Image;
import java.io.IOException;

/** A file format for 8-bit pictures. Each implementation shows the order of calls of one codec. */
public interface Format {
  void write(Image picture, Object out) throws IOException;

  Image read(Object in) throws IOException;

  static void require(boolean succeeded) throws IOException {
    if (!succeeded) throw new IOException("the codec refused");
  }
}
