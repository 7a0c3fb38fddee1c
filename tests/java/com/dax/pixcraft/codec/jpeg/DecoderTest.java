package com.dax.pixcraft.codec.jpeg;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.dax.pixcraft.pxcr.Image;
import com.dax.pixcraft.pxcr.pixCraftException;
import com.dax.pixcraft.testing.MemoryStream;
import com.dax.pixcraft.testing.Pictures;
import java.io.IOException;
import java.io.OutputStream;
import java.util.Arrays;
import java.util.List;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;

class DecoderTest {
  private static final int WIDTH = 37, HEIGHT = 21, STRIDE = 3 * 48;
  private static final Image PICTURE = Pictures.smooth(3, WIDTH, HEIGHT);
  private static byte[] file;

  private final int[] info = new int[Decoder.INFO_LENGTH];

  @BeforeAll
  static void encodeWithThePeer() throws IOException {
    Process cjpeg = new ProcessBuilder("cjpeg", "-quality", "95", "-sample", "2x1").start();
    try (OutputStream in = cjpeg.getOutputStream()) {
      in.write(("P6 " + WIDTH + " " + HEIGHT + " 255\n").getBytes());
      in.write(Pictures.samples(PICTURE));
    }
    file = cjpeg.getInputStream().readAllBytes();
  }

  private static Image holding(Object data) {
    return new Image(Image.TYPE_U8, 3, WIDTH, HEIGHT, STRIDE, data);
  }

  /** The decoded bytes, or null for no image. */
  private byte[] decode(Object in) {
    int decoder = Decoder.njpeg_decode_init(in);
    try {
      Decoder.njpeg_decode(decoder, info);
      if (info[Decoder.INFO_CHANNELS] == -1) return null;
      byte[] bytes = new byte[info[Decoder.INFO_HEIGHT] * info[Decoder.INFO_STRIDE]];
      Decoder.nSetData(holding(bytes), bytes.length, decoder);
      return bytes;
    } finally {
      Decoder.njpeg_decode_free(decoder);
    }
  }

  private void assertInfo(int channels, int stride, int format) {
    info[Decoder.INFO_FLAGS] = 0;
    assertArrayEquals(new int[] {Image.TYPE_U8, channels, WIDTH, HEIGHT, stride, 0, 0, format, Decoder.MODE_DCT}, info);
  }

  @Test
  void decodesAStreamIntoAnImage() {
    int decoder = Decoder.njpeg_decode_init(new MemoryStream(Arrays.copyOf(file, file.length + 100)));
    assertEquals(List.of(8, Image.FORMAT_YCBCR, Decoder.MODE_DCT, Decoder.RATE_422), List.of(Decoder.nGetDepth(decoder),
        Decoder.nGetType(decoder), Decoder.nGetMode(decoder), Decoder.nGetRate(decoder)));
    assertEquals(0, Decoder.nSetFormat(decoder, Image.FORMAT_ARGB));
    assertEquals(0, Decoder.nSetFilter(decoder, Decoder.FILTER_REPLICATE));
    Decoder.nGetSize(decoder, info);
    assertInfo(3, STRIDE, Image.FORMAT_ARGB);
    Decoder.njpeg_decode(decoder, info);
    assertInfo(4, 160, Image.FORMAT_ARGB);
    assertEquals(file.length, Decoder.nGetLength(decoder));

    Image image = holding(new byte[5 + HEIGHT * 160]);
    image.offset = 5;
    Decoder.nSetData(image, HEIGHT * 160, decoder);
    byte[] rgb = new byte[3 * WIDTH * HEIGHT];
    for (int i = 0; i < rgb.length; i++) {
      rgb[i] = Pictures.samples(image)[5 + i / (3 * WIDTH) * 160 + i / 3 % WIDTH * 4 + 1 + i % 3];
    }
    assertTrue(Pictures.maxDifference(rgb, Pictures.samples(PICTURE)) <= 12);

    Decoder.njpeg_decode(decoder, info);
    assertEquals(-1, info[Decoder.INFO_CHANNELS]);
    assertThrows(pixCraftException.class, () -> Decoder.nSetData(image, 1, decoder));
    Decoder.njpeg_decode_free(decoder);
  }

  @Test
  void shortReadsChangeNothingAndAStreamsExceptionReachesTheCaller() {
    MemoryStream slow = new MemoryStream(file);
    slow.readLimit = 1;
    assertArrayEquals(decode(new MemoryStream(file)), decode(slow));

    // Comments push the end of the coded data beyond what is read with the header.
    byte[] padded = new byte[130_300 + file.length];
    for (int at : new int[] {2, 65_152}) {
      System.arraycopy(new byte[] {-1, -2, (byte) (65_148 >> 8), (byte) 65_148}, 0, padded, at, 4);
    }
    System.arraycopy(file, 0, padded, 0, 2);
    System.arraycopy(file, 2, padded, 130_302, file.length - 2);
    assertArrayEquals(decode(new MemoryStream(file)), decode(new MemoryStream(padded)));
    assertEachReadCanThrow(padded);
  }

  @Test
  void aStreamsExceptionEndsALosslessScan() {
    Image noise = Pictures.noise(3, 240, 200); // more than is read with the header
    int encoder = Encoder.njpeg_encode_init();
    for (int mode : new int[] {Decoder.MODE_LOSSLESS, Decoder.MODE_LS}) {
      MemoryStream out = new MemoryStream();
      Encoder.nSetMode(encoder, mode);
      Encoder.njpeg_encode(out, noise, encoder);
      assertArrayEquals(Pictures.samples(noise), decode(new MemoryStream(out.toByteArray())));
      assertEachReadCanThrow(out.toByteArray());
    }
    Encoder.njpeg_encode_free(encoder);
  }

  private void assertEachReadCanThrow(byte[] content) {
    MemoryStream whole = new MemoryStream(content);
    decode(whole);
    for (int call = 0; call < whole.calls; call++) {
      MemoryStream in = new MemoryStream(content);
      in.failingCall = call;
      assertSame(in.failure, assertThrows(IOException.class, () -> decode(in)));
      assertEquals(call + 1, in.calls);
    }
  }

  @Test
  void aCountThatCannotBeEndsTheData() {
    for (int count : new int[] {0, 4097, Integer.MIN_VALUE}) {
      assertEquals(null, decode(new MemoryStream() {
        @Override
        public int read(byte[] buffer, int offset, int asked) {
          return count;
        }
      }));
    }
  }

  @Test
  void misuseRaisesOrGivesTheFailureValue() {
    assertEquals(0, Decoder.njpeg_decode_init(null));
    assertEquals(0, Decoder.njpeg_decode_init("no stream"));
    int size = HEIGHT * STRIDE;
    Image roomy = holding(new byte[2 * size]);
    int decoder = Decoder.njpeg_decode_init(new MemoryStream(file));
    assertAllRaise(
        () -> Decoder.nSetData(roomy, 1, decoder),
        () -> Decoder.nGetSize(decoder, null),
        () -> Decoder.nGetSize(decoder, new int[8]),
        () -> Decoder.njpeg_decode(decoder, null),
        () -> Decoder.njpeg_decode(decoder, new int[8]));
    Decoder.njpeg_decode(decoder, info);
    assertInfo(3, STRIDE, Image.FORMAT_RGB);
    assertAllRaise(
        () -> Decoder.nSetData(roomy, size + 1, decoder),
        () -> Decoder.nSetData(roomy, Integer.MIN_VALUE, decoder),
        () -> Decoder.nSetData(holding(new byte[size - 1]), size, decoder),
        () -> Decoder.nSetData(holding(new int[size]), size, decoder),
        () -> Decoder.nSetData(holding(null), size, decoder),
        () -> Decoder.nSetData("no image", size, decoder),
        () -> Decoder.nSetData(null, size, decoder));
    Decoder.njpeg_decode_free(decoder);

    int foreign = com.dax.pixcraft.codec.g4fax.Decoder.G4FAXDecoderInit(8, 8, 0);
    for (int handle : new int[] {decoder, foreign, 0, Integer.MIN_VALUE, Integer.MAX_VALUE}) {
      assertAllRaise(
          () -> Decoder.nGetSize(handle, info),
          () -> Decoder.njpeg_decode(handle, info),
          () -> Decoder.nSetData(roomy, 1, handle));
      assertEquals(List.of(1, 1, -1, -1, -1, -1, -1), List.of(Decoder.nSetFormat(handle, 3),
          Decoder.nSetFilter(handle, 1), Decoder.nGetDepth(handle), Decoder.nGetType(handle), Decoder.nGetMode(handle),
          Decoder.nGetRate(handle), Decoder.nGetLength(handle)));
      Decoder.njpeg_decode_free(handle);
    }
    com.dax.pixcraft.codec.g4fax.Decoder.G4FAXDecoderFini(foreign);
  }

  private static void assertAllRaise(Executable... calls) {
    for (int i = 0; i < calls.length; i++) assertThrows(pixCraftException.class, calls[i], "call " + i);
  }
}
