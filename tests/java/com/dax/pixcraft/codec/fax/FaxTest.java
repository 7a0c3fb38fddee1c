package com.dax.pixcraft.codec.fax;

import static com.dax.pixcraft.codec.g3fax.Decoder.*;
import static com.dax.pixcraft.codec.g3fax.Encoder.*;
import static com.dax.pixcraft.codec.g4fax.Decoder.*;
import static com.dax.pixcraft.codec.g4fax.Encoder.*;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import com.dax.pixcraft.pxcr.FaxOptions;
import java.util.Arrays;
import java.util.Random;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.EnumSource;

class FaxTest {
  private static final int WIDTH = 72, HEIGHT = 7, ROW = WIDTH / 8, K = 3, ROOM = 1000;
  private static final int[] BAD_OFFSETS = {-1, ROOM + 1, Integer.MIN_VALUE, Integer.MAX_VALUE};
  private static final byte[] RASTER = new byte[ROW * HEIGHT];

  static {
    new Random(1).nextBytes(RASTER);
  }

  /** The methods of either group. */
  enum Group {
    G3,
    G4;

    int encoder(int width, int height, int flags) {
      return this == G3 ? G3FAXEncoderInit(width, height, K, flags) : G4FAXEncoderInit(width, height, flags);
    }

    int encodeLine(int handle, byte[] dst, int dstOff, byte[] src, int srcOff) {
      return this == G3
          ? G3FAXEncodeLine(handle, dst, dstOff, src, srcOff)
          : G4FAXEncodeLine(handle, dst, dstOff, src, srcOff);
    }

    int encoderFini(int handle, byte[] dst, int dstOff) {
      return this == G3 ? G3FAXEncoderFini(handle, dst, dstOff) : G4FAXEncoderFini(handle, dst, dstOff);
    }

    int encode(byte[] dst, byte[] src, int width, int height, int flags) {
      return this == G3 ? G3FAXEncode(dst, src, width, height, K, flags) : G4FAXEncode(dst, src, width, height, flags);
    }

    int decoder(int width, int height, int flags) {
      return this == G3 ? G3FAXDecoderInit(width, height, flags) : G4FAXDecoderInit(width, height, flags);
    }

    int decodeLine(int handle, byte[] dst, int dstOff, byte[] src, int srcOff) {
      return this == G3
          ? G3FAXDecodeLine(handle, dst, dstOff, src, srcOff)
          : G4FAXDecodeLine(handle, dst, dstOff, src, srcOff);
    }

    int decoderFini(int handle) {
      return this == G3 ? G3FAXDecoderFini(handle) : G4FAXDecoderFini(handle);
    }

    int decode(byte[] dst, byte[] src, int width, int height, int flags) {
      return this == G3 ? G3FAXDecode(dst, src, width, height, flags) : G4FAXDecode(dst, src, width, height, flags);
    }

    byte[] page(int flags) {
      byte[] coded = new byte[ROOM];
      return Arrays.copyOf(coded, encode(coded, RASTER, WIDTH, HEIGHT, flags));
    }
  }

  @Test
  void whiteRowsHaveTheirKnownCodes() {
    byte[] coded = new byte[4];
    assertEquals(4, G4FAXEncode(coded, new byte[8], 8, 8, 0));
    assertArrayEquals(new byte[] {-1, 0x00, 0x10, 0x01}, coded);
    assertEquals(4, G3FAXEncode(coded, new byte[216], 1728, 1, 0, FaxOptions.ONE_DIMENSIONAL | FaxOptions.NO_RTC));
    assertArrayEquals(new byte[] {0x00, 0x14, (byte) 0xD9, (byte) 0xA8}, coded);
  }

  @ParameterizedTest
  @EnumSource
  void rowByRowEqualsWholePage(Group group) {
    for (int flags = 0; flags < 0x100; flags++) {
      byte[] page = group.page(flags), coded = new byte[page.length];
      int encoder = group.encoder(WIDTH, HEIGHT, flags), at = 0;
      for (int y = 0; y < HEIGHT; y++) at += group.encodeLine(encoder, coded, at, RASTER, y * ROW);
      assertEquals(page.length - at, group.encoderFini(encoder, coded, at));
      assertArrayEquals(page, coded);

      byte[] whole = new byte[RASTER.length];
      assertEquals(RASTER.length, group.decode(whole, page, WIDTH, HEIGHT, flags));
      assertArrayEquals(RASTER, whole);
      assertDecodesRows(group, group.decoder(WIDTH, HEIGHT, flags), page);
    }
  }

  /** Each call gets an array without the bytes that were counted before. */
  private static void assertDecodesRows(Group group, int decoder, byte[] page) {
    byte[] rows = new byte[RASTER.length];
    for (int row = 0, count = 0; count >= 0; row += ROW) {
      page = Arrays.copyOfRange(page, count, page.length);
      count = group.decodeLine(decoder, rows, row, page, 0);
    }
    assertEquals(RASTER.length, group.decoderFini(decoder));
    assertArrayEquals(RASTER, rows);
  }

  @ParameterizedTest
  @EnumSource
  void badArraysAndOffsetsAreRefusedWithoutEffect(Group group) {
    byte[] page = group.page(0), dst = new byte[ROOM];
    int encoder = group.encoder(WIDTH, HEIGHT, 0), decoder = group.decoder(WIDTH, HEIGHT, 0);
    for (int offset : BAD_OFFSETS) {
      assertEquals(-1, group.encodeLine(encoder, dst, offset, RASTER, 0));
      assertEquals(-1, group.encodeLine(encoder, dst, 0, RASTER, offset));
      assertEquals(-1, group.decodeLine(decoder, dst, offset, page, 0));
      assertEquals(-1, group.decodeLine(decoder, dst, 0, page, offset));
      assertEquals(-1, group.encoderFini(group.encoder(WIDTH, HEIGHT, FaxOptions.NO_RTC), dst, offset));
    }
    for (byte[] bad : new byte[][] {null, {}, new byte[2]}) {
      assertEquals(-1, group.encodeLine(encoder, bad, 0, RASTER, 0));
      assertEquals(-1, group.encodeLine(encoder, dst, 0, bad, 0));
      assertEquals(-1, group.decodeLine(decoder, bad, 0, page, 0));
      assertEquals(-1, group.encoderFini(group.encoder(WIDTH, HEIGHT, 0), bad, 0));
      assertEquals(-1, group.encode(bad, RASTER, WIDTH, HEIGHT, 0));
      assertEquals(-1, group.encode(dst, bad, WIDTH, HEIGHT, 0));
      assertEquals(-1, group.decode(bad, page, WIDTH, HEIGHT, 0));
      assertEquals(-1, group.decode(dst, bad, WIDTH, HEIGHT, 0));
    }
    assertEquals(-1, group.decodeLine(decoder, dst, 0, null, 0));
    assertEquals(-1, group.decodeLine(decoder, dst, ROOM - ROW + 1, page, 0));
    assertArrayEquals(new byte[ROOM], dst);
    assertDecodesRows(group, decoder, page);
    assertEquals(group == Group.G3 ? 9 : 3, group.encoderFini(encoder, dst, 0));
  }

  @Test
  void withoutRtcFiniTellsARefusedRowFromTheLast() {
    int decoder = G3FAXDecoderInit(WIDTH, 1, FaxOptions.NO_RTC);
    assertEquals(-1, G3FAXDecodeLine(decoder, new byte[ROW], -1, Group.G3.page(0), 0));
    assertEquals(-1, G3FAXDecoderFini(decoder));
  }

  @ParameterizedTest
  @EnumSource
  void extremeSizesFailOrAreHarmless(Group group) {
    int flags = FaxOptions.NO_EOL, most = Integer.MAX_VALUE;
    byte[] page = group.page(flags), dst = new byte[ROOM];
    for (int[] size : new int[][] {{0, 1}, {1, 0}, {-1, 1}, {1, Integer.MIN_VALUE}, {most, most}}) {
      assertEquals(0, group.encoder(size[0], size[1], flags));
      assertEquals(0, group.decoder(size[0], size[1], flags));
      assertEquals(-1, group.encode(dst, RASTER, size[0], size[1], flags));
      assertEquals(-1, group.decode(dst, page, size[0], size[1], flags));
    }
    assertEquals(-1, group.encode(dst, RASTER, WIDTH, most, flags));
    assertEquals(RASTER.length, group.decode(dst, page, WIDTH, most, flags));
  }

  @ParameterizedTest
  @EnumSource
  void deadAndForeignHandlesFail(Group group) {
    Group other = group == Group.G3 ? Group.G4 : Group.G3;
    byte[] page = group.page(0), dst = new byte[ROOM];
    int deadEncoder = group.encoder(WIDTH, HEIGHT, 0), deadDecoder = group.decoder(WIDTH, HEIGHT, 0);
    assertEquals(-1, group.encoderFini(deadEncoder, null, 0));
    assertEquals(-1, group.decoderFini(deadDecoder));
    int encoder = other.encoder(WIDTH, HEIGHT, 0), decoder = other.decoder(WIDTH, HEIGHT, 0);
    for (int handle : new int[] {0, -1, Integer.MAX_VALUE, deadEncoder, deadDecoder, encoder, decoder}) {
      assertEquals(-1, group.encodeLine(handle, dst, 0, RASTER, 0));
      assertEquals(-1, group.encoderFini(handle, dst, 0));
      assertEquals(-1, group.decodeLine(handle, dst, 0, page, 0));
      assertEquals(-1, group.decoderFini(handle));
    }
    assertDecodesRows(other, decoder, other.page(0));
    assertEquals(other == Group.G3 ? 9 : 3, other.encoderFini(encoder, dst, 0));
  }
}
