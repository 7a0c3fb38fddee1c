package com.dax.pixcraft.codec.jp2k;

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
import java.util.Arrays;
import java.util.List;
import java.util.function.Consumer;
import java.util.function.IntConsumer;
import java.util.function.IntUnaryOperator;
import org.junit.jupiter.api.Test;

class EncoderTest {
  private static final int XML = 0x786D6C20;
  private static final int WIDTH = 50, HEIGHT = 30, TILE = 16, TILES_ACROSS = 4, TILES = 8;

  private final Image picture = Pictures.smooth(3, WIDTH, HEIGHT);

  private static void withEncoder(Object out, long base, IntConsumer job) {
    int encoder = Encoder.encode_init(out, base);
    try {
      job.accept(encoder);
    } finally {
      Encoder.encode_free(encoder);
    }
  }

  private static int encode(int encoder, Image image, int tile) {
    return Encoder.encode(encoder, new Object[] {image}, tile);
  }

  private static byte[] decode(MemoryStream file, long base) {
    Image image = Pictures.blank(3, WIDTH, HEIGHT);
    int decoder = Decoder.decode_init(file, base);
    int result = Decoder.decode(decoder, new Object[] {image}, 0);
    Decoder.decode_free(decoder);
    assertEquals(0, result);
    return Pictures.samples(image);
  }

  private static void startTiles(int encoder) {
    Size size = new Size();
    size.xsize = WIDTH;
    size.ysize = HEIGHT;
    size.xtsize = size.ytsize = TILE;
    assertEquals(0, Encoder.encode_size(encoder, size) | Encoder.encode_set_mode(encoder, Encoder.MODE_TILE));
  }

  /** The picture from the tile's corner on, in the picture's own array. */
  private Image tile(int number) {
    int x = number % TILES_ACROSS * TILE, y = number / TILES_ACROSS * TILE;
    Image view = new Image(Image.TYPE_U8, 3, WIDTH - x, HEIGHT - y, picture.stride, picture.data);
    view.offset = y * picture.stride + 3 * x;
    return view;
  }

  private void encodeTiles(int encoder) {
    startTiles(encoder);
    assertEquals(0, Encoder.encode_box(encoder, new Box(XML, new byte[5000])));
    for (int number = 0; number < TILES; number++) assertEquals(0, encode(encoder, tile(number), number));
  }

  @Test
  void tilesAndBoxesGoIntoAFileAtTheBase() {
    byte[] before = {1, 2, 3};
    MemoryStream file = new MemoryStream(before);
    withEncoder(file, before.length, encoder -> {
      assertEquals(0, Encoder.encode_box(encoder, new Box(0x70636C72, new byte[20000])));  // 'pclr', in the header
      encodeTiles(encoder);
      assertEquals(1, encode(encoder, tile(0), 0));
      assertEquals(1, Encoder.encode_box(encoder, new Box(XML, null)));
    });
    assertArrayEquals(before, Arrays.copyOf(file.toByteArray(), before.length));
    assertArrayEquals(Pictures.samples(picture), decode(file, before.length));
  }

  @Test
  void componentsComeFromOneArrayWithinAByteLimit() {
    byte[] planes = new byte[3 * WIDTH * HEIGHT];
    for (int i = 0; i < planes.length; i++) planes[i % 3 * WIDTH * HEIGHT + i / 3] = Pictures.samples(picture)[i];
    Image[] images = new Image[3];
    for (int c = 0; c < 3; c++) {
      images[c] = new Image(Image.TYPE_U8, 1, WIDTH, HEIGHT, WIDTH, planes);
      images[c].offset = c * WIDTH * HEIGHT;
    }
    MemoryStream file = new MemoryStream();
    withEncoder(file, 0, encoder -> {
      Size size = new Size();
      size.csize = 3;
      Encoder.encode_size(encoder, size);
      Encoder.encode_set_mode(encoder, Encoder.MODE_COMPONENT);
      Encoder.encode_params(encoder, new Params());
      Encoder.encode_rate(encoder, 0, 900);
      assertEquals(1, Encoder.encode(encoder, Arrays.copyOf(images, 2), 0));
      assertEquals(0, Encoder.encode(encoder, images, 0));
    });
    assertTrue(file.toByteArray().length <= 900);
    assertTrue(Pictures.maxDifference(Pictures.samples(picture), decode(file, 0)) <= 8);
  }

  @Test
  void parametersReadBackEvenAfterTheFile() {
    assertEquals("jp2k:0100:20040506:win32:transKitwrapper", Encoder.encode_get_version());
    withEncoder(new MemoryStream(), 0, encoder -> {
      CompParams coding = new CompParams();
      assertEquals(0, Encoder.encode_get_comp_params(encoder, coding, Encoder.DEFAULT_COMPONENT));
      assertEquals(List.of(255, 5, 6, 15, 2),
          List.of(coding.depth, coding.maxlvls, coding.cbwexpn, coding.prchexpn, coding.ngbits));
      coding.cbwexpn = 0x104;
      assertEquals(0, Encoder.encode_comp_params(encoder, coding, Encoder.DEFAULT_COMPONENT));

      Params params = new Params();
      assertEquals(0, Encoder.encode_get_params(encoder, params));
      params.ilrates = new double[] {0.25, 0.5};
      assertEquals(0, Encoder.encode_params(encoder, params));
      assertEquals(0, encode(encoder, picture, 0));

      Params copy = new Params();
      assertEquals(1, Encoder.encode_get_params(encoder, copy));
      copy.ilrates = new double[Encoder.encode_get_nilrates(encoder, copy)];
      assertEquals(0, Encoder.encode_get_params(encoder, copy) | Encoder.encode_get_comp_params(encoder, coding, 2));
      assertArrayEquals(params.ilrates, copy.ilrates);
      assertEquals(List.of(1, 1, 4), List.of(copy.enablemct, copy.wavemode, coding.cbwexpn));
    });
  }

  @Test
  void anExceptionFromTheStreamEndsTheFileAndReachesTheCaller() {
    MemoryStream whole = new MemoryStream();
    withEncoder(whole, 0, this::encodeTiles);
    for (int call = 0; call < whole.calls; call++) {
      MemoryStream file = new MemoryStream();
      file.failingCall = call;
      withEncoder(file, 0, encoder -> {
        assertSame(file.failure, assertThrows(IOException.class, () -> encodeTiles(encoder)));
        assertEquals(1, encode(encoder, tile(TILES - 1), TILES - 1));
      });
      assertEquals(call + 1, file.calls);
    }
  }

  @Test
  void aStreamThatMeddlesWithTheImageOrTheEncoderDoesNoHarm() {
    List<Consumer<Image>> meddlings = List.of(
        image -> image.width = 1, image -> image.channels = 1, image -> image.height = 1);
    for (Consumer<Image> meddling : meddlings) {
      Image image = tile(0);
      int[] encoder = {0};
      encoder[0] = Encoder.encode_init(new MemoryStream() {
        @Override
        public void seek(long target) {
          meddling.accept(image);
          Encoder.encode_free(encoder[0]);
        }
      }, 0);
      assertEquals(1, encode(encoder[0], image, 0));
    }
  }

  @Test
  void badHandlesObjectsAndNumbersAreRefused() {
    assertEquals(0, Encoder.encode_init(null, 0) | Encoder.encode_init("no stream", 0));
    List<IntUnaryOperator> calls = List.of(
        handle -> Encoder.encode_set_mode(handle, 0),
        handle -> Encoder.encode_rate(handle, 0.5, 0),
        handle -> -Encoder.encode_get_nilrates(handle, null),
        handle -> Encoder.encode_get_params(handle, new Params()),
        handle -> Encoder.encode_params(handle, new Params()),
        handle -> Encoder.encode_get_comp_params(handle, new CompParams(), -1),
        handle -> Encoder.encode_comp_params(handle, new CompParams(), -1),
        handle -> Encoder.encode_size(handle, new Size()),
        handle -> Encoder.encode_box(handle, new Box()),
        handle -> encode(handle, picture, 0));
    int dead = Encoder.encode_init(new MemoryStream(), 0), foreign = Decoder.decode_init(new MemoryStream(), 0);
    Encoder.encode_free(dead);
    for (int handle : new int[] {0, -1, Integer.MAX_VALUE, dead, foreign}) {
      for (IntUnaryOperator call : calls) assertEquals(1, call.applyAsInt(handle));
      Encoder.encode_free(handle);
    }
    Decoder.decode_free(foreign);

    withEncoder(new MemoryStream(), 0, encoder -> {
      for (Object wrong : new Object[] {null, "no record"}) {
        assertEquals(1, Encoder.encode_get_params(encoder, wrong) & Encoder.encode_params(encoder, wrong)
            & Encoder.encode_get_comp_params(encoder, wrong, -1) & Encoder.encode_comp_params(encoder, wrong, -1)
            & Encoder.encode_size(encoder, wrong) & Encoder.encode_box(encoder, wrong));
      }
      assertEquals(1, Encoder.encode(encoder, null, 0) & Encoder.encode(encoder, new Object[0], 0));
      assertEquals(1, encode(encoder, new Image(Image.TYPE_F32, 1, 2, 2, 2, new float[4]), 0));
      for (Object data : new Object[] {null, new byte[3], new int[4]}) {
        assertThrows(pixCraftException.class, () -> encode(encoder, new Image(Image.TYPE_U8, 1, 2, 2, 2, data), 0));
      }
      assertThrows(pixCraftException.class, () -> encode(encoder, null, 0));
      startTiles(encoder);
      for (int number : new int[] {Integer.MIN_VALUE, -2, TILES, Integer.MAX_VALUE}) {
        assertEquals(1, encode(encoder, picture, number) & Encoder.encode_comp_params(encoder, new CompParams(), number)
            & Encoder.encode_get_comp_params(encoder, new CompParams(), number));
      }
    });
  }
}
