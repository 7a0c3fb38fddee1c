package com.dax.pixcraft.pxcr;

/**
 * The bits of the fax codecs' option word. Other bits are ignored, and G4 reads only {@link #LSB_FIRST}. A page
 * decodes with the options that it was encoded with.
 *
 * <p>A coded page is a bare bit stream, such as a strip of a TIFF file. A raster row is one bit a pixel, the first
 * pixel in the most significant bit and 1 for black, in {@code (width + 7) / 8} bytes; rows follow one another
 * without a gap. Bits past the width are ignored by the encoders and cleared by the decoders. The greatest width is
 * 2<sup>30</sup>.
 */
public final class FaxOptions {
  /** Every row is one-dimensional (MH). Without it the page is MR, and a tag bit stands before each row. */
  public static final int ONE_DIMENSIONAL = 0x01;

  /** The page has no RTC; the row count ends it, as in a TIFF strip. */
  public static final int NO_RTC = 0x04;

  /** Rows have no EOL before them. The decoder then takes the caller's width, and cannot survive damage. */
  public static final int NO_EOL = 0x08;

  /** The encoder puts zeros before each row's EOL so that it ends on a byte boundary. The decoder needs no telling. */
  public static final int EOL_FILL = 0x10;

  /** Each one-dimensional row is padded with zeros to a byte boundary of the page. */
  public static final int ALIGN_BYTE = 0x20;

  /** Each one-dimensional row is padded to a 16-bit boundary of the page, unless {@link #ALIGN_BYTE} is set too. */
  public static final int ALIGN_WORD = 0x40;

  /** The first bit of each coded byte is the least significant. The raster's order does not change. */
  public static final int LSB_FIRST = 0x80;

  private FaxOptions() {}
}
