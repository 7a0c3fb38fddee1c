package com.dax.pixcraft.codec.jpeg;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.dax.pixcraft.pxcr.Image;
import com.dax.pixcraft.pxcr.pixCraftException;
import com.dax.pixcraft.testing.MemoryStream;
import com.dax.pixcraft.testing.Pictures;
import java.io.IOException;
import java.util.Arrays;
import java.util.List;
import java.util.function.Consumer;
import java.util.function.IntBinaryOperator;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;

class EncoderTest {
  private static final int[] MODES = {Encoder.MODE_DCT, Encoder.MODE_LOSSLESS, Encoder.MODE_LS};
  private static final List<IntBinaryOperator> SETTERS = List.of(Encoder::nSetMode, Encoder::nSetQuality,
      Encoder::nSetRate, Encoder::nSetDepth, Encoder::nSetHuffman, Encoder::nSetPredictor, Encoder::nSetStream);

  private final int encoder = Encoder.njpeg_encode_init();
  private final Image picture = Pictures.smooth(3, 48, 21);

  @AfterEach
  void free() {
    Encoder.njpeg_encode_free(encoder);
  }

  private byte[] encode(Image image) {
    MemoryStream out = new MemoryStream();
    Encoder.njpeg_encode(out, image, encoder);
    return out.toByteArray();
  }

  private byte[] encodeWith(IntBinaryOperator setter, int value) {
    assertEquals(0, setter.applyAsInt(encoder, value));
    return encode(picture);
  }

  /** The rows of {@code like} must be whole MCUs, so that the decoder's stride is the same as its own. */
  private static byte[] decode(byte[] file, Image like, int mode, int depth) {
    int decoder = Decoder.njpeg_decode_init(new MemoryStream(file));
    Decoder.njpeg_decode(decoder, new int[Decoder.INFO_LENGTH]);
    assertEquals(mode, Decoder.nGetMode(decoder));
    assertEquals(depth, Decoder.nGetDepth(decoder));
    Image decoded = Pictures.blank(3, like.width, like.height);
    Decoder.nSetData(decoded, like.height * like.stride, decoder);
    Decoder.njpeg_decode_free(decoder);
    return Pictures.samples(decoded);
  }

  private byte[] decode(byte[] file, int mode, int depth) {
    return decode(file, picture, mode, depth);
  }

  @Test
  void everyModeGivesThePictureBack() {
    for (int mode : MODES) {
      byte[] decoded = decode(encodeWith(Encoder::nSetMode, mode), mode, 8);
      assertTrue(Pictures.maxDifference(Pictures.samples(picture), decoded) <= (mode == Encoder.MODE_DCT ? 16 : 0));
    }
    Encoder.nSetMode(encoder, Encoder.MODE_LS);
    byte[] lowBits = decode(encodeWith(Encoder::nSetDepth, 5), Encoder.MODE_LS, 5);
    assertEquals(Pictures.samples(picture)[100] & 31, lowBits[100]);
  }

  @Test
  void aFileOfManyPiecesArrivesWhole() {
    Image noise = Pictures.noise(3, 160, 64);
    int[] largest = {0};
    MemoryStream out = new MemoryStream() {
      @Override
      public void write(byte[] buffer, int offset, int count) throws IOException {
        largest[0] = Math.max(largest[0], count);
        super.write(buffer, offset, count);
      }
    };
    Encoder.nSetMode(encoder, Encoder.MODE_LOSSLESS);
    Encoder.njpeg_encode(out, noise, encoder);
    assertTrue(out.calls > 4);
    assertEquals(4096, largest[0]);
    assertArrayEquals(Pictures.samples(noise), decode(out.toByteArray(), noise, Encoder.MODE_LOSSLESS, 8));
  }

  @Test
  void sixteenBitSamplesAreReadThroughOffsetAndStride() {
    short[] packed = {0, 4095, 1000, 2000, 3000, 7}, flipped = {-1, 2000, 3000, 7, -1, -1, 0, 4095, 1000};
    Image view = new Image(Image.TYPE_U16, 1, 3, 2, -5, flipped);
    view.offset = 6;
    assertArrayEquals(encode(new Image(Image.TYPE_S16, 1, 3, 2, 3, packed)), encode(view));
  }

  @Test
  void settingsLastForOneEncode() {
    byte[] plain = encode(picture);
    assertTrue(encodeWith(Encoder::nSetQuality, 95).length > plain.length);
    assertTrue(encodeWith(Encoder::nSetHuffman, Encoder.HUFFMAN_OPTIMISED).length < plain.length);
    assertFalse(Arrays.equals(plain, encodeWith(Encoder::nSetRate, Encoder.RATE_422)));
    assertArrayEquals(plain, encode(picture));
  }

  @Test
  void predictorAndStreamSetTheRateAndExtendDoesNothing() {
    assertArrayEquals(encodeWith(Encoder::nSetRate, 2), encodeWith(Encoder::nSetPredictor, 2));
    assertArrayEquals(encodeWith(Encoder::nSetRate, 1), encodeWith(Encoder::nSetStream, 1));
    byte[] plain = encode(picture);
    assertEquals(1, Encoder.nSetPredictor(encoder, 5));
    Encoder.nSetExtend(encoder, 1);
    assertArrayEquals(plain, encode(picture));
  }

  @Test
  void anImageThatCannotBeEncodedRaisesAndResetsTheSettings() {
    byte[] plain = encode(picture);
    List<Consumer<Image>> faults = List.of(i -> i.channels = 2, i -> i.channels = 5, i -> i.type = Image.TYPE_BIT,
        i -> i.type = 7, i -> i.data = null, i -> i.data = new short[9999], i -> i.offset = 1, i -> i.offset = -1,
        i -> i.width = 0, i -> i.width = Integer.MAX_VALUE, i -> i.height++, i -> i.stride = Integer.MIN_VALUE,
        i -> Encoder.nSetDepth(encoder, -1));
    for (Consumer<Image> fault : faults) {
      Image image = Pictures.blank(3, 8, 8);
      fault.accept(image);
      Encoder.nSetQuality(encoder, 5);
      MemoryStream out = new MemoryStream();
      assertThrows(pixCraftException.class, () -> Encoder.njpeg_encode(out, image, encoder));
      assertEquals(0, out.calls);
      assertArrayEquals(plain, encode(picture));
    }
    for (Object wrong : new Object[] {null, "neither a stream nor an image"}) {
      assertThrows(pixCraftException.class, () -> Encoder.njpeg_encode(wrong, picture, encoder));
      assertThrows(pixCraftException.class, () -> Encoder.njpeg_encode(new MemoryStream(), wrong, encoder));
    }
  }

  @Test
  void anExceptionOfTheStreamStopsTheEncodeAndReachesTheCaller() {
    Image noise = Pictures.noise(3, 150, 130);
    for (int mode : MODES) {
      MemoryStream whole = new MemoryStream();
      Encoder.nSetMode(encoder, mode);
      Encoder.njpeg_encode(whole, noise, encoder);
      for (int call = 0; call < whole.calls; call++) {
        MemoryStream out = new MemoryStream();
        out.failingCall = call;
        Encoder.nSetMode(encoder, mode);
        assertSame(out.failure, assertThrows(IOException.class, () -> Encoder.njpeg_encode(out, noise, encoder)));
        assertEquals(call + 1, out.calls);
      }
    }
  }

  @Test
  void extremeSettingsAreRefusedOrClamped() {
    for (IntBinaryOperator setter : SETTERS) {
      setter.applyAsInt(encoder, Integer.MIN_VALUE);
      setter.applyAsInt(encoder, Integer.MAX_VALUE);
    }
    assertArrayEquals(encode(picture), encodeWith(Encoder::nSetQuality, 95));
  }

  @Test
  void deadAndForeignHandlesAreRefused() {
    int dead = Encoder.njpeg_encode_init(), foreign = Decoder.njpeg_decode_init(new MemoryStream());
    Encoder.njpeg_encode_free(dead);
    for (int handle : new int[] {0, -1, Integer.MAX_VALUE, dead, foreign}) {
      for (IntBinaryOperator setter : SETTERS) assertEquals(1, setter.applyAsInt(handle, 1));
      assertThrows(pixCraftException.class, () -> Encoder.nSetExtend(handle, 1));
      assertThrows(pixCraftException.class, () -> Encoder.njpeg_encode(new MemoryStream(), picture, handle));
      Encoder.njpeg_encode_free(handle);
    }
    assertEquals(0, Decoder.nSetFilter(foreign, 0));
    Decoder.njpeg_decode_free(foreign);
  }

  @Test
  void aStreamThatFreesTheEncoderStillGetsTheWholeFile() {
    Image noise = Pictures.noise(3, 150, 130);
    byte[] expected = encode(noise);
    MemoryStream out = new MemoryStream() {
      @Override
      public void write(byte[] buffer, int offset, int count) throws IOException {
        assertEquals(1, Encoder.nSetMode(encoder, Encoder.MODE_LS));
        Encoder.njpeg_encode_free(encoder);
        super.write(buffer, offset, count);
      }
    };
    Encoder.njpeg_encode(out, noise, encoder);
    assertArrayEquals(expected, out.toByteArray());
  }
}
