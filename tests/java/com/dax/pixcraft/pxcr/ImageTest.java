package com.dax.pixcraft.pxcr;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import com.dax.pixcraft.codec.png.Encoder;
import com.dax.pixcraft.testing.MemoryStream;
import java.io.IOException;
import java.util.Arrays;
import org.junit.jupiter.api.Test;

/** How image objects reach the codecs, seen through the PNG encoder, which takes 1-, 8- and 16-bit samples. */
class ImageTest {
  private static byte[] encode(Object image, MemoryStream out) {
    int handle = Encoder.encode_init();
    Encoder.encode(out, image, handle, Encoder.INTERLACE_NONE);
    return out.toByteArray();
  }

  private static byte[] encode(Object image) {
    return encode(image, new MemoryStream());
  }

  private static Image twoByTwo(int type, int offset, int bitoffset, int stride, Object data) {
    Image image = new Image(type, 1, 2, 2, stride, data);
    image.offset = offset;
    image.bitoffset = bitoffset;
    return image;
  }

  private static Image plain() {
    return twoByTwo(Image.TYPE_U16, 0, 0, 2, new short[] {1, 2, 3, 4});
  }

  /** The fields of an image in another order, so that those of one class would be misread in the other. */
  private static final class Stranger {
    Object data = new short[] {3, 4, 9, 1, 2};
    int format, bitoffset = 99, offset = 3, stride = -3, height = 2, width = 2, channels = 1, type = Image.TYPE_U16;
  }

  @Test
  void anUpsideDownViewOfAnotherClassServesAsWell() {
    assertArrayEquals(encode(plain()), encode(new Stranger()));
  }

  @Test
  void theArrayMustHoldEverySample() {
    encode(twoByTwo(Image.TYPE_BIT, 0, 6, 1, new byte[2]));
    Image[] misfits = {
        twoByTwo(Image.TYPE_BIT, 0, 7, 1, new byte[2]), // the second pixel lies in the next byte
        twoByTwo(Image.TYPE_BIT, 0, 8, 2, new byte[9]),
        twoByTwo(Image.TYPE_BIT, 1, -1, 2, new byte[9]),
        twoByTwo(Image.TYPE_U16, 1, 0, -2, new short[9]),
        twoByTwo(Image.TYPE_U16, 0, 0, Integer.MIN_VALUE + 2, new short[9]), // in bytes this wraps round to 4
        twoByTwo(Image.TYPE_U16, Integer.MAX_VALUE, 0, 2, new short[9]),
        twoByTwo(Image.TYPE_U16, 0, 0, 2, new char[9])};
    for (int i = 0; i < misfits.length; i++) {
      Image misfit = misfits[i];
      assertThrows(pixCraftException.class, () -> encode(misfit), "case " + i);
    }
  }

  @Test
  void aStreamThatChangesTheImageDoesNotChangeTheFile() {
    Image image = plain();
    short[] samples = (short[]) image.data;
    MemoryStream meddler = new MemoryStream() {
      @Override
      public void write(byte[] buffer, int offset, int count) throws IOException {
        Arrays.fill(samples, (short) 0);
        image.height = Integer.MAX_VALUE;
        image.data = null;
        super.write(buffer, offset, count);
      }
    };
    assertArrayEquals(encode(plain()), encode(image, meddler));
  }
}
