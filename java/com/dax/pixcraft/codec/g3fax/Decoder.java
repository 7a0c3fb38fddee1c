package com.dax.pixcraft.codec.g3fax;

import com.dax.pixcraft.pxcr.FaxOptions;
import com.dax.pixcraft.pxcr.NativeLibrary;

/**
 * Decodes Group 3 fax pages (ITU-T T.4, MH and MR) into the rasters that {@link FaxOptions} describes. No method
 * throws. Decode a whole page with {@link #G3FAXDecode}, or row by row:
 *
 * <pre>{@code
 * int handle = G3FAXDecoderInit(width, height, options);
 * for (int dstOff = 0, srcOff = 0, count = 0; count >= 0; dstOff += (width + 7) / 8, srcOff += count) {
 *   count = G3FAXDecodeLine(handle, raster, dstOff, coded, srcOff);
 * }
 * int size = G3FAXDecoderFini(handle);
 * }</pre>
 *
 * <p><b>The width comes from the data</b>, unless {@link FaxOptions#NO_EOL} is set: it is the sum of the runs of the
 * first row, whatever width the caller gave, and rows are written at that width. Such a page must begin with an EOL,
 * after either no fill or four bits of it. A page of one row without RTC has no second EOL to end the measurement, so
 * its row must be followed by eight zero bits, as an EOL is, or by the end of its array.
 *
 * <p>An invalid code in an MH page with EOLs is not a failure: the rest of that row stays as it was in the array, and
 * decoding goes on at the next EOL. On any other page it is one, as is data that ends too soon. RTC is recognised
 * with or without tag bits, and with fill before each of its EOLs.
 */
public final class Decoder {
  static {
    NativeLibrary.load();
  }

  private Decoder() {}

  /**
   * Starts a page.
   *
   * @param width pixels in a row; read only with {@link FaxOptions#NO_EOL}
   * @param height the most rows that the page may have; with {@link FaxOptions#NO_RTC}, the rows that it has
   * @param flags bits of {@link FaxOptions}
   * @return a handle, or 0 for a bad size or when memory runs out
   */
  public static native int G3FAXDecoderInit(int width, int height, int flags);

  /**
   * Decodes the next row, or meets the RTC after the last.
   *
   * <p><b>The result is not the length of the row's codes.</b> The decoder reads up to four bytes ahead and counts
   * them at once, though never beyond the array, and it counts a two-dimensional row between EOLs in the call after
   * the one that decodes it. A result of 0 is normal. Just add each result to the offset.
   *
   * <p><b>With {@link FaxOptions#NO_RTC}, the call that decodes the last row returns -1</b> although it has written
   * that row. Only {@link #G3FAXDecoderFini} tells the end of a page from a failure.
   *
   * @param handle from {@link #G3FAXDecoderInit}
   * @param dst receives the row
   * @param dstOff where the row goes; the array's length will do for a call that writes no row
   * @param src the coded page, which ends with the array at the latest
   * @param srcOff the start of the page in the first call, then the previous offset plus the previous result
   * @return the bytes taken from {@code src}; or -1 at the end of the page, after an error, and for a null array, an
   *     offset outside its array or a row that does not fit, in which three cases nothing is written
   */
  public static native int G3FAXDecodeLine(int handle, byte[] dst, int dstOff, byte[] src, int srcOff);

  /**
   * Ends the page and frees the handle.
   *
   * @param handle from {@link #G3FAXDecoderInit}
   * @return the bytes of the rows that were decoded; or -1 if the last row call failed or, without {@link
   *     FaxOptions#NO_RTC}, if none has met the RTC, which takes one call more than the page has rows
   */
  public static native int G3FAXDecoderFini(int handle);

  /**
   * Decodes a whole page.
   *
   * @param dst receives the rows from index 0
   * @param src the coded page from index 0
   * @param width as for {@link #G3FAXDecoderInit}
   * @param height as for {@link #G3FAXDecoderInit}
   * @param flags bits of {@link FaxOptions}
   * @return the bytes of the rows that were decoded, or -1; rows before a failure stay in {@code dst}
   */
  public static native int G3FAXDecode(byte[] dst, byte[] src, int width, int height, int flags);
}
