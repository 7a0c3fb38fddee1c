package com.dax.pixcraft.codec.g4fax;

import com.dax.pixcraft.pxcr.FaxOptions;
import com.dax.pixcraft.pxcr.NativeLibrary;

/**
 * Decodes Group 4 fax pages (ITU-T T.6, MMR) into the rasters that {@link FaxOptions} describes. A page must end with
 * EOFB. No method throws. Decode a whole page with {@link #G4FAXDecode}; or call {@link #G4FAXDecoderInit}, then
 * {@link #G4FAXDecodeLine} until it returns -1, then {@link #G4FAXDecoderFini}.
 */
public final class Decoder {
  static {
    NativeLibrary.load();
  }

  private Decoder() {}

  /**
   * Starts a page.
   *
   * @param width pixels in a row
   * @param height the most rows that the page may have
   * @param flags 0 or {@link FaxOptions#LSB_FIRST}
   * @return a handle, or 0 for a bad size or when memory runs out
   */
  public static native int G4FAXDecoderInit(int width, int height, int flags);

  /**
   * Decodes the next row, or meets the EOFB after the last.
   *
   * <p><b>The result is not the length of the row's codes.</b> The decoder reads up to four bytes ahead and counts
   * them at once, though never beyond the array. A result of 0 is normal. Just add each result to the offset.
   *
   * <p><b>An early EOFB or an error does not give -1 at once:</b> the calls write nothing more and return 0, or in
   * the first call the bytes that it reads at the start, at most four, until call number {@code height} returns -1.
   * Only {@link #G4FAXDecoderFini} tells how many rows there were.
   *
   * @param handle from {@link #G4FAXDecoderInit}
   * @param dst receives the row
   * @param dstOff where the row goes; the array's length will do for a call that writes no row
   * @param src the coded page, which ends with the array at the latest
   * @param srcOff the start of the page in the first call, then the previous offset plus the previous result
   * @return the bytes taken from {@code src}; or -1 when the page is over and the row count used up, and for a null
   *     array, an offset outside its array or a row that does not fit, in which three cases nothing is written
   */
  public static native int G4FAXDecodeLine(int handle, byte[] dst, int dstOff, byte[] src, int srcOff);

  /**
   * Ends the page and frees the handle.
   *
   * @param handle from {@link #G4FAXDecoderInit}
   * @return the bytes of the rows before the EOFB; or -1 if no row call has met it, which takes one call more than
   *     the page has rows
   */
  public static native int G4FAXDecoderFini(int handle);

  /**
   * Decodes a whole page.
   *
   * @param dst receives the rows from index 0
   * @param src the coded page from index 0
   * @param width pixels in a row
   * @param height the most rows that the page may have
   * @param flags 0 or {@link FaxOptions#LSB_FIRST}
   * @return the bytes of the rows before the EOFB, or -1; rows before a failure stay in {@code dst}
   */
  public static native int G4FAXDecode(byte[] dst, byte[] src, int width, int height, int flags);
}
