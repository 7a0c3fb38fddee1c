package com.dax.pixcraft.codec.jp2k;

import static com.dax.pixcraft.codec.jp2k.Decoder.*;
import static com.dax.pixcraft.testing.Pictures.blank;
import static com.dax.pixcraft.testing.Pictures.samples;
import static org.junit.jupiter.api.Assertions.*;

import com.dax.pixcraft.pxcr.Image;
import com.dax.pixcraft.pxcr.pixCraftException;
import com.dax.pixcraft.testing.MemoryStream;
import com.dax.pixcraft.testing.Pictures;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.function.IntUnaryOperator;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

class DecoderTest {
  private static final int WIDTH = 50, HEIGHT = 40, TILE = 32;
  private static final Image PICTURE = Pictures.noise(3, WIDTH, HEIGHT);
  private static byte[] file, interleaved;

  private int decoder = decode_init(new MemoryStream(file), 0);

  @BeforeAll
  static void compress(@TempDir Path folder) throws Exception {
    try (OutputStream out = Files.newOutputStream(folder.resolve("in.ppm"))) {
      out.write(("P6\n" + WIDTH + " " + HEIGHT + "\n255\n").getBytes());
      out.write(samples(PICTURE));
    }
    String[] command = "opj_compress -i in.ppm -o out.jp2 -t 32,32 -n 4 -r 5,1 -p RPCL -b 32,16 -M 8 -SOP".split(" ");
    assertEquals(0, new ProcessBuilder(command).directory(folder.toFile()).start().waitFor());
    file = Files.readAllBytes(folder.resolve("out.jp2"));
    command = "opj_compress -i in.ppm -o parts.j2k -t 32,32 -n 3 -TP R".split(" ");
    assertEquals(0, new ProcessBuilder(command).directory(folder.toFile()).start().waitFor());
    interleaved = interleave(Files.readAllBytes(folder.resolve("parts.j2k")));
  }

  /** Tile-part 0 of every tile, then tile-part 1 of every tile, and so on. */
  private static byte[] interleave(byte[] stream) {
    ByteBuffer in = ByteBuffer.wrap(stream);
    int start = 2;
    while (in.getShort(start) != (short) 0xFF90) start += 2 + (in.getShort(start + 2) & 0xFFFF);
    List<int[]> parts = new ArrayList<>();  // index, start, length
    for (int at = start; in.getShort(at) == (short) 0xFF90; at += in.getInt(at + 6)) {
      parts.add(new int[] {stream[at + 10], at, in.getInt(at + 6)});
    }
    parts.sort(Comparator.comparingInt(part -> part[0]));
    ByteArrayOutputStream out = new ByteArrayOutputStream();
    out.write(stream, 0, start);
    for (int[] part : parts) out.write(stream, part[1], part[2]);
    out.write(stream, stream.length - 2, 2);
    return out.toByteArray();
  }

  /** A source that cannot go back, which serves by opening again for its start and skipping ahead. */
  static final class ForwardOnlyStream {
    private final byte[] content;
    private ByteArrayInputStream in;
    private long position;

    ForwardOnlyStream(byte[] content) {
      this.content = content;
      seek(0);
    }

    public int read(byte[] buffer, int offset, int count) {
      int delivered = in.read(buffer, offset, count);
      position += Math.max(delivered, 0);
      return delivered;
    }

    public void seek(long target) {
      if (target == 0) {
        in = new ByteArrayInputStream(content);
        position = 0;
      }
      if (target < position) throw new UnsupportedOperationException("back to " + target);
      position += in.skip(target - position);
    }
  }

  @AfterEach
  void free() {
    decode_free(decoder);
  }

  private void reopen(Object stream, long base) {
    decode_free(decoder);
    decoder = decode_init(stream, base);
  }

  private int decodeInto(int tile, Object... images) {
    return decode(decoder, images, tile);
  }

  @Test
  void decodesAFileThatTricklesInFromItsBase() {
    byte[] embedded = new byte[1000 + file.length];
    System.arraycopy(file, 0, embedded, 1000, file.length);
    MemoryStream stream = new MemoryStream(embedded);
    stream.readLimit = 1;
    reopen(stream, 1000);

    Image image = new Image();
    assertEquals(0, decode_comp_size(decoder, image, 0));
    assertEquals(List.of(Image.TYPE_U8, 3, WIDTH, HEIGHT, 3 * WIDTH, Image.FORMAT_RGB),
        List.of(image.type, image.channels, image.width, image.height, image.stride, image.format));
    image.data = new byte[image.stride * image.height];
    assertEquals(0, decodeInto(0, image));
    assertArrayEquals(samples(PICTURE), samples(image));
  }

  @Test
  void fillsParameterObjectsOfAnyClass() {
    class Shuffled {
      double[] ilrates;
      int prgorder, cstyle, wavemode, enablemct;
    }
    assertEquals("jp2k:0100:20040506:win32:transKitwrapper", decode_get_version());
    Size s = new Size();
    assertEquals(0, decode_size(decoder, s));
    assertEquals(List.of(WIDTH, HEIGHT, TILE, TILE, 3, 2, 2),
        List.of(s.xsize, s.ysize, s.xtsize, s.ytsize, s.csize, s.nxtiles, s.nytiles));
    assertEquals(0, decode_nilrates(decoder, new Params()));
    assertEquals(0, decodeInto(0, blank(3, WIDTH, HEIGHT)));

    Params p = new Params();
    Shuffled q = new Shuffled();
    CompParams c = new CompParams();
    assertEquals(0, decode_params(decoder, p) + decode_params(decoder, q) + decode_comp_params(decoder, c, 1));
    assertEquals(2, decode_nilrates(decoder, p));
    List<Integer> expected = List.of(1, Params.REVERSIBLE, Params.STYLE_SOP, Params.ORDER_RPCL);
    assertEquals(expected, List.of(p.enablemct, p.wavemode, p.cstyle, p.prgorder));
    assertEquals(expected, List.of(q.enablemct, q.wavemode, q.cstyle, q.prgorder));
    assertEquals(List.of(7, 3, 5, 4, CompParams.BLOCK_CAUSAL, 15, 2, 1),
        List.of(c.depth, c.maxlvls, c.cbwexpn, c.cbhexpn, c.cbstyle, c.prchexpn, c.ngbits, c.ystep));
  }

  @Test
  void placesTilesOfPlanesThatShareAnArray() {
    byte[] planes = new byte[3 * WIDTH * HEIGHT];
    decode_set_mode(decoder, MODE_COMPONENT | MODE_TILE);
    for (int tile = 3; tile >= 0; tile--) {
      int x = tile % 2 * TILE, y = tile / 2 * TILE;
      Image[] images = new Image[3];
      for (int c = 0; c < 3; c++) {
        images[c] = new Image(Image.TYPE_U8, 1, WIDTH - x, HEIGHT - y, WIDTH, planes);
        images[c].offset = (c * HEIGHT + y) * WIDTH + x;
      }
      assertEquals(0, decode(decoder, images, tile));
    }
    for (int i = 0; i < planes.length; i++) {
      assertEquals(samples(PICTURE)[i], planes[i % 3 * WIDTH * HEIGHT + i / 3]);
    }
  }

  @Test
  void decodesEachTileOfInterleavedTilePartsFromAStreamThatOnlyGoesForward() {
    reopen(new ForwardOnlyStream(interleaved), 0);
    decode_set_mode(decoder, MODE_TILE);
    byte[] picture = new byte[3 * WIDTH * HEIGHT];
    for (int tile = 3; tile >= 0; tile--) {
      int x = tile % 2 * TILE, y = tile / 2 * TILE;
      Image image = new Image(Image.TYPE_U8, 3, Math.min(TILE, WIDTH - x), Math.min(TILE, HEIGHT - y), 3 * WIDTH,
          picture);
      image.offset = 3 * (y * WIDTH + x);
      assertEquals(0, decodeInto(tile, image));
    }
    assertArrayEquals(samples(PICTURE), picture);
  }

  @Test
  void appliesEachLimit() {
    List<IntUnaryOperator> limits = List.of(h -> decode_set_maxlyrs(h, 1), h -> decode_set_maxlvls(h, 0),
        h -> decode_set_maxpkts(h, 9), h -> decode_set_rate(h, 0.2, 0), h -> decode_set_rate(h, -1, 900));
    for (IntUnaryOperator limit : limits) {
      reopen(new MemoryStream(file), 0);
      Image image = blank(3, WIDTH, HEIGHT);
      assertEquals(0, limit.applyAsInt(decoder) + decodeInto(0, image) + decodeInto(0, image));
      assertFalse(Arrays.equals(samples(PICTURE), samples(image)));
    }
  }

  @Test
  void listsBoxes() {
    Box box = new Box(0, new byte[3]);
    assertEquals(1, decode_box(decoder, box));
    assertEquals(4, decode_box_size(decoder));
    assertEquals(1, decode_box(decoder, box));
    assertEquals(0, box.type);
    box.data = new byte[4];
    assertEquals(0, decode_box(decoder, box));
    assertEquals(0x6A502020, box.type);
    assertArrayEquals(new byte[] {0x0D, 0x0A, (byte) 0x87, 0x0A}, box.data);

    box.data = null;
    while (decode_box_size(decoder) >= 0) assertEquals(0, decode_box(decoder, box));
    assertEquals(0x6A703263, box.type);
    assertEquals(1, decode_box(decoder, box));
  }

  @Test
  void passesOnAnExceptionFromAnyCallOfTheStream() {
    Runnable job = () -> {
      decode_size(decoder, new Size());
      decode_box_size(decoder);
      decodeInto(0, blank(3, WIDTH, HEIGHT));
    };
    MemoryStream sound = new MemoryStream(file);
    reopen(sound, 0);
    job.run();
    for (int call = 0; call < sound.calls; call++) {
      MemoryStream stream = new MemoryStream(file);
      stream.failingCall = call;
      reopen(stream, 0);
      assertSame(stream.failure, assertThrows(IOException.class, job::run));
      assertEquals(1, decodeInto(0, blank(3, WIDTH, HEIGHT)));
      assertEquals(-1, decode_box_size(decoder));
      assertEquals(call + 1, stream.calls);
    }
  }

  @Test
  void survivesAStreamThatShrinksTheImage() {
    Image image = blank(3, WIDTH, HEIGHT);
    reopen(new MemoryStream(file) {
      @Override
      public void seek(long target) throws IOException {
        image.height = 1;
        image.data = new byte[image.stride];
        super.seek(target);
      }
    }, 0);
    assertThrows(pixCraftException.class, () -> decodeInto(0, image));
  }

  @Test
  void refusesBadArguments() {
    assertEquals(0, decode_init(null, 0));
    assertEquals(0, decode_init(new ByteArrayInputStream(file), 0));
    Image fit = blank(3, WIDTH, HEIGHT);
    for (Object unfit : new Object[] {null, "text"}) {
      assertEquals(1, decode_size(decoder, unfit));
      assertEquals(1, decode_params(decoder, unfit));
      assertEquals(1, decode_comp_params(decoder, unfit, 0));
      assertEquals(1, decode_box_size(decoder) < 0 ? 0 : decode_box(decoder, unfit));
      assertThrows(pixCraftException.class, () -> decode_comp_size(decoder, unfit, 0));
      assertThrows(pixCraftException.class, () -> decodeInto(0, unfit));
    }
    for (Object data : new Object[] {null, new byte[3 * WIDTH * HEIGHT - 1], new int[3 * WIDTH * HEIGHT]}) {
      Image image = new Image(Image.TYPE_U8, 3, WIDTH, HEIGHT, 3 * WIDTH, data);
      assertThrows(pixCraftException.class, () -> decodeInto(0, image));
    }
    assertEquals(1, decode(decoder, null, 0));
    assertEquals(1, decodeInto(0));

    for (int extreme : new int[] {Integer.MIN_VALUE, -1, Integer.MAX_VALUE}) {
      decode_set_mode(decoder, extreme | MODE_COMPONENT | MODE_TILE);
      assertEquals(1, decodeInto(extreme, fit, fit, fit));
      assertEquals(1, decode_comp_size(decoder, new Image(), extreme));
      assertEquals(extreme < 0 ? 0 : 1, decode_comp_params(decoder, new CompParams(), extreme));
      decode_set_maxlyrs(decoder, extreme);
      decode_set_maxlvls(decoder, extreme);
      decode_set_maxpkts(decoder, extreme);
      decode_set_rate(decoder, extreme == -1 ? Double.NaN : extreme * 1e300, extreme);
      assertEquals(0, decodeInto(0, fit, fit, fit) + decodeInto(3, fit, fit, fit));
    }
    reopen(new MemoryStream(new byte[100]), 0);
    assertEquals(1, decodeInto(0, fit));
  }

  @Test
  void refusesDeadAndForeignHandles() {
    int foreign = com.dax.pixcraft.codec.png.Decoder.decode_init(new MemoryStream());
    decode_free(decoder);
    for (int handle : new int[] {decoder, foreign, 0, -1, Integer.MAX_VALUE}) {
      int[] results = {decode_set_mode(handle, 0), decode_set_maxlyrs(handle, 1), decode_set_maxlvls(handle, 1),
          decode_set_maxpkts(handle, 1), decode_set_rate(handle, 1, 1), decode_size(handle, new Size()),
          decode_comp_size(handle, new Image(), 0), -decode_nilrates(handle, null), decode_params(handle, new Params()),
          decode_comp_params(handle, new CompParams(), 0), decode(handle, new Object[] {PICTURE}, 0),
          -decode_box_size(handle), decode_box(handle, new Box())};
      for (int result : results) assertEquals(1, result);
      decode_free(handle);
    }
    com.dax.pixcraft.codec.png.Decoder.decode_free(foreign);
  }
}
