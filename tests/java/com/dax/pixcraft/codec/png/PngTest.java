package com.dax.pixcraft.codec.png;

import static java.nio.charset.StandardCharsets.ISO_8859_1;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;

import com.dax.pixcraft.pxcr.Image;
import com.dax.pixcraft.pxcr.pixCraftException;
import com.dax.pixcraft.testing.MemoryStream;
import com.dax.pixcraft.testing.Pictures;
import java.io.IOException;
import java.lang.reflect.Array;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.function.IntConsumer;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;

class PngTest {
  private static final Image GREY = Pictures.noise(1, 4, 3);
  private static final Image RGB = Pictures.noise(3, 4, 3);
  private static final byte[] PALETTE = {1, 2, 3, 4, 5, 6};

  private final List<Integer> decoders = new ArrayList<>();

  @AfterEach
  void freeDecoders() {
    decoders.forEach(Decoder::decode_free);
  }

  private static byte[] latin(String text) {
    return text.getBytes(ISO_8859_1);
  }

  private static int type(String letters) {
    return letters.chars().reduce(0, (type, letter) -> type << 8 | letter);
  }

  private static byte[] encode(Image image, int interlace, IntConsumer settings) {
    int handle = Encoder.encode_init();
    settings.accept(handle);
    MemoryStream out = new MemoryStream();
    Encoder.encode(out, image, handle, interlace);
    return out.toByteArray();
  }

  private int open(Object in) {
    decoders.add(Decoder.decode_init(in));
    return decoders.get(decoders.size() - 1);
  }

  private int decoded(Image image, IntConsumer settings) {
    int handle = open(new MemoryStream(encode(image, Encoder.INTERLACE_NONE, settings)));
    assertEquals(1, Decoder.decode(handle));
    return handle;
  }

  private static int[] info(int handle) {
    int[] info = new int[Decoder.INFO_LENGTH];
    Decoder.createImage(handle, info);
    return info;
  }

  @Test
  void sixteenBitSamplesComeBackAtTheDecodersStrideThroughOneByteReads() {
    short[] padded = {9, 1, -2, 300, 4, 9, 5, 6, 7, -32768};
    Image source = new Image(Image.TYPE_U16, 2, 2, 2, 5, padded);
    source.offset = 1;
    for (int interlace = 0; interlace <= 2; interlace++) {
      byte[] file = encode(source, interlace, handle -> {});
      assertEquals(interlace == 1 ? 1 : 0, file[28]);
      MemoryStream in = new MemoryStream(file);
      in.readLimit = 1;
      int handle = open(in);
      assertEquals(16, Decoder.getBitDepth(handle));
      assertArrayEquals(new int[] {Image.TYPE_U16, 2, 2, 2, 8}, info(handle));
      assertEquals(1, Decoder.decode(handle));

      Image copy = new Image(Image.TYPE_U16, 2, 2, 2, 100, new short[9]);
      copy.offset = 2;
      assertEquals(0, Decoder.SetData(copy, handle));
      copy.offset = 1;
      assertEquals(1, Decoder.SetData(copy, handle));
      assertArrayEquals(new short[] {0, 1, -2, 300, 4, 5, 6, 7, -32768}, (short[]) copy.data);
    }
  }

  @Test
  void packedRowsNeedBeNoLongerThanTheirSamples() {
    byte[] packed = {0b00_01_10_11, (byte) 0b11_000000, (byte) 0b10_10_01_01, 0b00_000000};
    byte[] file = encode(new Image(Image.TYPE_U8, 1, 5, 2, 2, packed), 1, handle -> Encoder.setBitDepth(handle, 2));
    byte[][] expected = {packed, {0, 85, -86, -1, -1, -86, -86, 85, 85, 0}};
    for (int unroll = 0; unroll <= 1; unroll++) {
      int handle = open(new MemoryStream(file));
      assertEquals(0, Decoder.setUnroll(handle, unroll));
      Image copy = Pictures.blank(1, info(handle)[4], 2);
      Decoder.decode(handle);
      Decoder.SetData(copy, handle);
      assertArrayEquals(expected[unroll], Pictures.samples(copy));
    }
    Image withoutItsDepth = new Image(Image.TYPE_U8, 1, 5, 2, 2, new byte[10]);
    assertThrows(pixCraftException.class, () -> encode(withoutItsDepth, 0, handle -> {}));
  }

  @Test
  void aBitOffsetIsHonoured() {
    Image bits = new Image(Image.TYPE_BIT, 1, 8, 1, 2, new byte[] {(byte) 0xFA, 0x5F});
    bits.bitoffset = 4;
    Image copy = Pictures.blank(1, 1, 1);
    Decoder.SetData(copy, decoded(bits, handle -> {}));
    assertEquals((byte) 0xA5, Pictures.samples(copy)[0]);
  }

  @Test
  void everySetterReachesItsGetter() {
    int h = decoded(GREY, e -> {
      Encoder.setPalette(e, Arrays.copyOf(PALETTE, 9), 2);
      Encoder.setTransparencyPlt(e, new byte[] {-1, 127}, 2); // no more alphas than entries
      Encoder.setHistogram(e, new short[] {258, -3}, 2);
      Encoder.setSuggestedPalette(e, latin("few\0ignored"), 8, PALETTE, 6);
      Encoder.setEmbeddedICCProfile(e, latin("icc"), latin("a\0bc"), 3);
      Encoder.setTextualData(e, latin("k"), latin("plain\0"));
      Encoder.setCompressedTextualData(e, latin("k"), latin("small"));
      Encoder.setUnicodeTextualData(e, latin("k"), 1, latin("en"), latin("K"), latin("wide"));
      Encoder.setUserData(e, type("prVt"), PALETTE, 5, Encoder.AFTER_IMAGE_DATA);
      assertArrayEquals(new int[11], new int[] {
          Encoder.setBackground(e, 200, 0, 0), Encoder.setImageGamma(e, 45455), Encoder.setStandardRGB(e, 200),
          Encoder.setPrimaryChromaticities(e, 1, 2, 3, 4, 5, 6, 7, 70000), Encoder.setSignificantBits(e, 5, 6, 7, 8),
          Encoder.setPhysicalPixelDimensions(e, 70000, 2, 1), Encoder.setLastModificationTime(e, 258, 3, 4, 5, 6, 7),
          Encoder.setIDATSize(e, 1), Encoder.setCompressionLevel(e, 9), Encoder.setStrategy(e, 2),
          Encoder.setBitDepth(e, 8)});
    });
    assertArrayEquals(PALETTE, Decoder.getPalette(h));
    assertArrayEquals(new int[] {255, 127}, Decoder.getTransparency(h));
    assertArrayEquals(new short[] {258, -3}, Decoder.getHistogram(h));
    assertArrayEquals(new int[] {200}, Decoder.getBackground(h));
    assertEquals(45455, Decoder.getImageGamma(h));
    assertEquals(200, Decoder.getStandardRGB(h));
    assertArrayEquals(new int[] {1, 2, 3, 4, 5, 6, 7, 70000}, Decoder.getChromaticities(h));
    assertArrayEquals(new byte[] {5, 6, 7}, Decoder.getSignificantBits(h));
    assertArrayEquals(new int[] {70000, 2, 1}, Decoder.getPhysPixelDimensions(h));
    assertArrayEquals(new byte[] {1, 2, 3, 4, 5, 6, 7}, Decoder.getLastModificationTime(h));
    assertArrayEquals(latin("icc\0\0a\0b"), Decoder.getEmbeddedICCProfile(h));
    assertArrayEquals(latin("few\0\10\1\2\3\4\5\6"), Decoder.getSuggestedPalette(h));
    assertArrayEquals(latin("k\0plain"), Decoder.getTextualData(h, Decoder.TEXT_PLAIN));
    assertArrayEquals(latin("k\0\0small"), Decoder.getTextualData(h, Decoder.TEXT_COMPRESSED));
    assertArrayEquals(latin("k\0\1\0en\0K\0wide"), Decoder.getTextualData(h, Decoder.TEXT_UNICODE));
    int[] type = {0};
    assertArrayEquals(new byte[] {1, 2, 3, 4, 5}, Decoder.getUserData(h, type));
    assertEquals(type("prVt"), type[0]);
  }

  @Test
  void coloursHaveAsManyValuesAsTheColourType() {
    int[][] transparency = {{128}, null, {128, 2, 3}, null};
    int[][] background = {{4}, {4}, {4, 5, 6}, {4, 5, 6}};
    for (int channels = 1; channels <= 4; channels++) {
      int h = decoded(Pictures.blank(channels, 1, 1), e -> {
        Encoder.setTransparency(e, 128, 2, 3);
        Encoder.setBackground(e, 4, 5, 6);
      });
      assertArrayEquals(transparency[channels - 1], Decoder.getTransparency(h));
      assertArrayEquals(background[channels - 1], Decoder.getBackground(h));
    }
  }

  @Test
  void aChunkTooShortForItsNumbersCountsAsNone() {
    int h = decoded(RGB, e -> {
      Encoder.setUserData(e, type("cHRM"), new byte[31], 31, 0);
      Encoder.setUserData(e, type("pHYs"), new byte[8], 8, 0);
      Encoder.setUserData(e, type("sRGB"), new byte[0], 0, 0);
      Encoder.setUserData(e, type("tRNS"), new byte[5], 5, 0);
      Encoder.setUserData(e, type("bKGD"), new byte[5], 5, 0);
    });
    assertNull(Decoder.getChromaticities(h));
    assertNull(Decoder.getPhysPixelDimensions(h));
    assertEquals(-1, Decoder.getStandardRGB(h));
    assertNull(Decoder.getTransparency(h));
    assertNull(Decoder.getBackground(h));
  }

  @Test
  void theGettersShareOneCursor() {
    int h = decoded(GREY, e -> {
      Encoder.setPalette(e, PALETTE, 2);
      Encoder.setTextualData(e, latin("a"), latin(""));
      Encoder.setTextualData(e, latin("b"), latin(""));
    });
    assertArrayEquals(latin("a\0"), Decoder.getTextualData(h, 0));
    assertNull(Decoder.getTextualData(h, 5));
    assertArrayEquals(latin("b\0"), Decoder.getTextualData(h, 0));
    assertNull(Decoder.getTextualData(h, 0));
    assertArrayEquals(latin("a\0"), Decoder.getTextualData(h, 0));
    assertNull(Decoder.getPalette(h), "it lies before the cursor");
    assertArrayEquals(PALETTE, Decoder.getPalette(h));
    assertArrayEquals(PALETTE, Decoder.getPalette(h));
  }

  @Test
  void aFileCutAnywhereGivesNoSamples() {
    byte[] file = encode(GREY, 0, e -> Encoder.setImageGamma(e, 1));
    for (int length = 0; length < file.length; length++) {
      int h = open(new MemoryStream(Arrays.copyOf(file, length)));
      assertNotEquals(0, h);
      Image copy = Pictures.noise(1, 4, 3);
      if (Decoder.SetData(copy, h) == 1) assertArrayEquals(new byte[12], Pictures.samples(copy));
      assertEquals(0, Decoder.decode(h));
      assertArrayEquals(new int[] {-1, -1, 0, -1, 1}, new int[] {
          Decoder.getBitDepth(h), info(h)[1], Decoder.SetData(copy, h), Decoder.getImageGamma(h),
          Decoder.setUnroll(h, 1)});
    }
  }

  @Test
  void aStreamsExceptionReachesTheCallerFromAnyCall() {
    IntConsumer settings = e -> Encoder.setIDATSize(e, 10);
    MemoryStream out = new MemoryStream();
    int first = Encoder.encode_init();
    settings.accept(first);
    Encoder.encode(out, RGB, first, 0);
    for (int call = 0; call < out.calls; call++) {
      MemoryStream broken = new MemoryStream();
      broken.failingCall = call;
      int e = Encoder.encode_init();
      settings.accept(e);
      assertSame(broken.failure, assertThrows(IOException.class, () -> Encoder.encode(broken, RGB, e, 0)));
      assertEquals(1, Encoder.setImageGamma(e, 1), "the handle is dead");
    }

    MemoryStream in = new MemoryStream(out.toByteArray());
    Decoder.decode(open(in));
    for (int call = 0; call < in.calls; call++) {
      MemoryStream broken = new MemoryStream(out.toByteArray());
      broken.failingCall = call;
      assertSame(broken.failure, assertThrows(IOException.class, () -> Decoder.decode(open(broken))));
    }
  }

  @Test
  void whatHasNoResultRaises() {
    List<IntConsumer> encoderMistakes = List.of(
        e -> Encoder.setPalette(e, PALETTE, 3),
        e -> Encoder.setPalette(e, PALETTE, 0x55555556), // three times this wraps round to 2
        e -> Encoder.setTransparencyPlt(e, PALETTE, 7),
        e -> Encoder.setHistogram(e, new short[1], 2),
        e -> Encoder.setEmbeddedICCProfile(e, latin("n"), PALETTE, -1),
        e -> Encoder.setSuggestedPalette(e, latin("n"), 16, PALETTE, 6),
        e -> Encoder.setUserData(e, type("prVt"), PALETTE, 6, 2),
        e -> Encoder.setTextualData(e, latin("k"), null));
    byte[] plain = encode(GREY, 0, e -> {});
    for (IntConsumer mistake : encoderMistakes) {
      assertArrayEquals(plain, encode(GREY, 0, e -> assertThrows(pixCraftException.class, () -> mistake.accept(e))));
    }
    assertThrows(pixCraftException.class, () -> encode(GREY, 0, e -> Encoder.setCompressionLevel(e, 10)));
    assertThrows(pixCraftException.class, () -> encode(RGB, 0, e -> Encoder.setBitDepth(e, 4)));

    int h = decoded(GREY, e -> {});
    assertThrows(pixCraftException.class, () -> Decoder.createImage(h, new int[4]));
    assertThrows(pixCraftException.class, () -> Decoder.getUserData(h, new int[0]));
    assertThrows(pixCraftException.class, () -> Decoder.SetData(new Image(1, 1, 4, 3, 4, new int[12]), h));
  }

  /** Every method, with every sort of handle and of argument; all that may come of it is the library's exception. */
  @Test
  void noArgumentHarmsTheVm() throws IllegalAccessException {
    List<Method> methods = new ArrayList<>(List.of(Decoder.class.getDeclaredMethods()));
    methods.addAll(List.of(Encoder.class.getDeclaredMethods()));
    methods.removeIf(method -> !Modifier.isNative(method.getModifiers()) || method.getName().equals("encode_init"));
    Object[] objects = {null, "neither stream nor image", GREY, new MemoryStream()};
    int[] numbers = {Integer.MIN_VALUE, -1, 1, Integer.MAX_VALUE};

    for (Method method : methods) {
      for (int variant = 0; variant < numbers.length; variant++) {
        int dead = decoded(GREY, e -> {});
        Decoder.decode_free(dead);
        int encoder = Encoder.encode_init();
        int[] handles = {0, -1, 123456789, dead, encoder, decoded(GREY, e -> {}), open(new MemoryStream())};
        for (int handle : handles) call(method, handle, numbers[variant], objects[variant], variant - 1);
        assertThrows(pixCraftException.class, () -> Encoder.encode(null, null, encoder, 0));
      }
    }
    assertEquals(0, Decoder.decode_init(null));
  }

  /** The first int is the handle. Arrays have the given length, or are null for a negative one. */
  private static void call(Method method, int handle, int number, Object object, int length)
      throws IllegalAccessException {
    List<Class<?>> types = List.of(method.getParameterTypes());
    Object[] arguments = new Object[types.size()];
    for (int i = 0; i < arguments.length; i++) {
      Class<?> type = types.get(i);
      if (type == int.class) arguments[i] = i == types.indexOf(int.class) ? handle : number;
      else if (type.isArray()) arguments[i] = length < 0 ? null : Array.newInstance(type.getComponentType(), length);
      else arguments[i] = object;
    }
    try {
      method.invoke(null, arguments);
    } catch (InvocationTargetException thrown) {
      assertEquals(pixCraftException.class, thrown.getCause().getClass(), method.getName());
    }
  }
}
