package com.dax.pixcraft.codec.g4fax;

import com.dax.pixcraft.pxcr.FaxOptions;
import com.dax.pixcraft.pxcr.NativeLibrary;

/**
 * Encodes the rasters that {@link FaxOptions} describes into Group 4 fax pages (ITU-T T.6, MMR). No method
 * throws. Encode a whole page with {@link #G4FAXEncode}; or call {@link #G4FAXEncoderInit}, then {@link
 * #G4FAXEncodeLine} for each row, then {@link #G4FAXEncoderFini}.
 *
 * <p>Noise grows when it is coded. At the very worst a row takes {@code width + 16} bytes, and the end of the page
 * 4.
 */
public final class Encoder {
  static {
    NativeLibrary.load();
  }

  private Encoder() {}

  /**
   * Starts a page.
   *
   * @param width pixels in a row
   * @param height must be above 0, but does not limit the rows
   * @param flags 0 or {@link FaxOptions#LSB_FIRST}
   * @return a handle, or 0 for a bad size or when memory runs out
   */
  public static native int G4FAXEncoderInit(int width, int height, int flags);

  /**
   * Encodes the next row. Only whole bytes are written; up to seven bits wait for the next call.
   *
   * @param handle from {@link #G4FAXEncoderInit}
   * @param dst receives the coded bytes
   * @param dstOff where they go: for one unbroken page, the previous offset plus the previous result
   * @param src holds the row
   * @param srcOff where the row starts
   * @return the bytes written, which may be 0; or -1 for a null array, an offset outside its array, or a
   *     row that either array is too short for. Nothing has then changed, and the row may be given again.
   */
  public static native int G4FAXEncodeLine(int handle, byte[] dst, int dstOff, byte[] src, int srcOff);

  /**
   * Writes the bits that are left of the last row and the EOFB, and frees the handle, whatever the result.
   *
   * @param handle from {@link #G4FAXEncoderInit}
   * @param dst receives the coded bytes
   * @param dstOff where they go, as for a row
   * @return the bytes written: 3 or 4; or -1 if they do not fit
   */
  public static native int G4FAXEncoderFini(int handle, byte[] dst, int dstOff);

  /**
   * Encodes a whole page.
   *
   * @param dst receives the coded page from index 0
   * @param src the rows from index 0
   * @param width pixels in a row
   * @param height rows
   * @param flags 0 or {@link FaxOptions#LSB_FIRST}
   * @return the length of the coded page; or -1 for a bad size, an array that is null or too short, or no memory
   */
  public static native int G4FAXEncode(byte[] dst, byte[] src, int width, int height, int flags);
}
