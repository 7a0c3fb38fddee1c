package com.dax.pixcraft.codec.vazu;

import static com.dax.pixcraft.pxcr.Image.TYPE_BIT;
import static com.dax.pixcraft.pxcr.Image.TYPE_F32;
import static com.dax.pixcraft.pxcr.Image.TYPE_F64;
import static com.dax.pixcraft.pxcr.Image.TYPE_S16;
import static com.dax.pixcraft.pxcr.Image.TYPE_S32;
import static com.dax.pixcraft.pxcr.Image.TYPE_U16;
import static com.dax.pixcraft.pxcr.Image.TYPE_U8;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import com.dax.pixcraft.pxcr.pixCraftException;
import java.lang.reflect.Array;
import java.util.List;
import java.util.function.Consumer;
import org.junit.jupiter.api.Test;

class UtilTest {
  private static final double[] VALUES = {0, -0.0, 1, -1, 0.9, -0.9, 127, 128, 254.9, 255, 256, 32767.5, 32768,
      -32767.9, -32769, 65535, 65536, 16777217, 2147483520, 2147483647.5, -2147483648.5, 3e9, 1e300, -1e300,
      Double.NaN};

  private static Object newArray(int type, int length) {
    Class<?>[] elements = {null, byte.class, short.class, int.class, float.class, double.class, short.class};
    return Array.newInstance(elements[type], length);
  }

  private static int clamp(double value, int lowest, int highest) {
    return Double.isNaN(value) ? lowest : Math.max(lowest, Math.min(highest, (int) value));
  }

  /** Stores the value as a conversion should. */
  private static void put(int type, Object array, int index, double value) {
    switch (type) {
      case TYPE_U8 -> Array.setByte(array, index, (byte) clamp(value, 0, 255));
      case TYPE_S16 -> Array.setShort(array, index, (short) clamp(value, -32768, 32767));
      case TYPE_U16 -> Array.setShort(array, index, (short) clamp(value, 0, 65535));
      case TYPE_S32 -> Array.setInt(array, index, clamp(value, Integer.MIN_VALUE, Integer.MAX_VALUE));
      case TYPE_F32 -> Array.setFloat(array, index, (float) value);
      default -> Array.setDouble(array, index, value);
    }
  }

  private static double get(int type, Object array, int index) {
    if (type == TYPE_U8) return Array.getInt(array, index) & 0xFF;
    if (type == TYPE_U16) return Array.getInt(array, index) & 0xFFFF;
    return Array.getDouble(array, index);
  }

  @Test
  void convertsEveryPairOfTypesInEveryKindOfLayout() {
    int width = 75, height = 2;
    // Offset, line stride and pixel stride: packed, padded and upside down, scattered and mirrored.
    int[][] layouts = {{0, width, 1}, {width + 5, -width - 2, 1}, {3 * width, 3 * width, -3}};
    for (int from = TYPE_U8; from <= TYPE_U16; from++) {
      Object source = newArray(from, width * height + 1);
      for (int i = 0; i < width * height; i++) put(from, source, i + 1, VALUES[i % VALUES.length]);
      for (int to = TYPE_U8; to <= TYPE_U16; to++) {
        for (int[] layout : layouts) {
          Object expected = newArray(to, 6 * width + 1), actual = newArray(to, 6 * width + 1);
          for (int i = 0; i < width * height; i++) {
            put(to, expected, layout[0] + i / width * layout[1] + i % width * layout[2], get(from, source, i + 1));
          }
          Util.Reformat(new Object[] {actual}, new Object[] {source}, 1, width, height, to, new int[] {layout[0]},
              layout[1], layout[2], from, new int[] {1}, width, 1);
          assertArrayEquals(new Object[] {expected}, new Object[] {actual}, from + " to " + to);
        }
      }
    }
  }

  /** Three planes of 2 x 2 bytes interleaved into one array, with every argument open to damage. */
  private static final class Call {
    final byte[] pixels = new byte[12];
    Object[] dst = {pixels, pixels, pixels};
    Object[] src = {new byte[] {1, 2, 3, 4}, new byte[] {5, 6, 7, 8}, new byte[] {9, 10, 11, 12}};
    int[] dstOffsets = {0, 1, 2}, srcOffsets = {0, 0, 0};
    int bands = 3, width = 2, height = 2, dstType = TYPE_U8, srcType = TYPE_U8;
    int dstLine = 6, dstPixel = 3, srcLine = 2, srcPixel = 1;

    void run() {
      Util.Reformat(dst, src, bands, width, height, dstType, dstOffsets, dstLine, dstPixel, srcType, srcOffsets,
          srcLine, srcPixel);
    }
  }

  private static void assertRefused(List<Consumer<Call>> damages, byte[] left) {
    for (int i = 0; i < damages.size(); i++) {
      Call call = new Call();
      damages.get(i).accept(call);
      pixCraftException raised = assertThrows(pixCraftException.class, call::run, "case " + i);
      assertEquals("pixCraftwrapperException0", raised.getMessage());
      assertArrayEquals(left, call.pixels, "case " + i);
    }
  }

  @Test
  void interleavesBands() {
    Call call = new Call();
    call.run();
    assertArrayEquals(new byte[] {1, 5, 9, 2, 6, 10, 3, 7, 11, 4, 8, 12}, call.pixels);
    Util.Reformat(null, null, 0, 0, 0, 9, null, 0, 0, 9, null, 0, 0);
  }

  @Test
  void refusesBadArgumentsBeforeWriting() {
    assertRefused(List.of(c -> c.dst = null, c -> c.srcOffsets = null, c -> c.width = 0, c -> c.height = -1,
        c -> c.dstType = TYPE_BIT, c -> c.srcType = 9, c -> c.srcType = TYPE_S16, c -> c.dstType = TYPE_F64,
        c -> c.srcLine = 3, c -> c.srcPixel = -1, c -> c.dstLine = Integer.MIN_VALUE,
        c -> c.width = c.height = c.dstLine = c.dstPixel = Integer.MAX_VALUE,
        c -> {
          c.width = c.height = Integer.MAX_VALUE;
          c.dstLine = c.dstPixel = c.srcLine = c.srcPixel = 0;
        }), new byte[12]);
  }

  @Test
  void stopsAtTheFirstBadBand() {
    assertRefused(List.of(c -> c.src[1] = null, c -> c.src[1] = "text", c -> c.src[1] = new boolean[4],
        c -> c.src[1] = new byte[3], c -> c.dstOffsets[1] = 3, c -> c.srcOffsets[1] = -1,
        c -> c.srcOffsets = new int[1], c -> c.dst = new Object[] {c.pixels}),
        new byte[] {1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0});
  }

  @Test
  void mirrorsABandWithinItsOwnArray() {
    short[] samples = {0, 1, 2, 3, 4};
    Object[] band = {samples};
    Util.Reformat(band, band, 1, 4, 1, TYPE_S16, new int[] {1}, 0, 1, TYPE_S16, new int[] {4}, 0, -1);
    assertArrayEquals(new short[] {0, 4, 3, 2, 1}, samples);
  }
}
