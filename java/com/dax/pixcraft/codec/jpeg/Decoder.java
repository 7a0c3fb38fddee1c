package com.dax.pixcraft.codec.jpeg;

import com.dax.pixcraft.pxcr.Image;
import com.dax.pixcraft.pxcr.NativeLibrary;
import com.dax.pixcraft.pxcr.pixCraftException;

/**
 * Decodes one JPEG or JPEG-LS frame from a stream.
 *
 * <pre>{@code
 * int decoder = Decoder.njpeg_decode_init(in);
 * try {
 *   int[] info = new int[Decoder.INFO_LENGTH];
 *   Decoder.njpeg_decode(decoder, info);
 *   if (info[Decoder.INFO_CHANNELS] < 0) throw new IOException("no image");
 *   int height = info[Decoder.INFO_HEIGHT], stride = info[Decoder.INFO_STRIDE];
 *   Image image = new Image(Image.TYPE_U8, info[Decoder.INFO_CHANNELS], info[Decoder.INFO_WIDTH], height, stride,
 *       new byte[height * stride]);
 *   Decoder.nSetData(image, height * stride, decoder);
 * } finally {
 *   Decoder.njpeg_decode_free(decoder);
 * }
 * }</pre>
 *
 * <p>Samples of up to 8 bits come as {@link Image#TYPE_U8}; deeper ones as {@link Image#TYPE_S16} whose values are to
 * be read as unsigned. They are never scaled. Three DCT components are taken as YCbCr, unless no JFIF segment says
 * that they are YCbCr and either an Adobe segment with transform 0, or where there is no Adobe segment the
 * identifiers 'R', 'G' and 'B', say that they are R, G and B. Three lossless components are taken as R, G and B,
 * unless a JFIF segment says that they are YCbCr and no Adobe segment with transform 0 says otherwise. Such YCbCr
 * becomes RGB at 8 and 12 bits as in a DCT frame; at other depths it can be had only as stored, or as grey from its Y,
 * and by default comes as stored with the format YCbCr.
 *
 * <p>These give no image: arithmetic-coded and hierarchical streams; frames whose height is left to a DNL marker;
 * scans whose tables are missing; progressive frames of 12 bits, of two or four components, or sampled other than
 * 4:4:4, 4:2:2 or 4:2:0 (though the first component of one that is not RGB can be had as grey if it is 8 bits and of
 * full size); lossless and JPEG-LS frames of several components that are not all sampled 1x1; lossless frames of
 * several scans, of two components, of four beyond 8 bits, or with restarts within a row; JPEG-LS frames with a
 * point transform, with a NEAR above half of MAXVAL (which T.87 forbids), or whose size is given in an LSE segment of
 * id 4; and JPEG-LS frames that name a colour transform in an APP8 "mrfx" segment but are not three components of 8
 * or 16 bits coded losslessly over their whole range in one scan that interleaves them by line or by sample. The
 * transforms HP1, HP2 and HP3 are undone in those that are, whatever format is asked for.
 *
 * <p>A JPEG-LS frame of 13 to 16 bits that leaves a threshold unstated is read with the default thresholds of T.87,
 * unless it is laid out as this library's encoder wrote its frames when it used defaults of its own without stating
 * them: lossless, in one scan of line-interleaved components, with no restart interval or Adobe segment that it did not
 * write, no colour transform and no LSE segment, not even one that states every value as 0. Such a frame is read with
 * both, and a reading counts only if every code in it is one that an encoder writes and its data ends exactly with the
 * picture. It gives no image when neither reading counts, even if it is merely cut short, and when both do but give
 * different samples.
 *
 * <p>No JPEG-LS frame gives an image that holds a code which T.87's encoder never writes, or whose data stops at a
 * marker before its lines do. One whose input ends early gives the lines read so far, unless it is read both ways.
 */
public final class Decoder {
  static {
    NativeLibrary.load();
  }

  /** In an info array: {@link Image#TYPE_U8} or {@link Image#TYPE_S16}. */
  public static final int INFO_TYPE = 0;
  /** In an info array: the samples in a pixel, or -1 when there is no image. */
  public static final int INFO_CHANNELS = 1;
  /** In an info array: the pixels in a row. */
  public static final int INFO_WIDTH = 2;
  /** In an info array: the rows. */
  public static final int INFO_HEIGHT = 3;
  /** In an info array: the <em>bytes</em> from one row to the next, padding included. */
  public static final int INFO_STRIDE = 4;
  /** In an info array: a word that describes the alignment of the native image. */
  public static final int INFO_FLAGS = 5;
  /** In an info array: always 0. */
  public static final int INFO_BIT_OFFSET = 6;
  /** In an info array: one of the {@code FORMAT_} codes of {@link Image}. */
  public static final int INFO_FORMAT = 7;
  /** In an info array: one of the {@code MODE_} codes. */
  public static final int INFO_MODE = 8;
  /** The least length of an info array. */
  public static final int INFO_LENGTH = 9;

  /** A sequential or progressive DCT frame. */
  public static final int MODE_DCT = 0;
  /** A lossless predictive frame. */
  public static final int MODE_LOSSLESS = 1;
  /** A JPEG-LS frame. */
  public static final int MODE_LS = 2;

  /** Any sampling but the three below, and any frame that does not have three components. */
  public static final int RATE_OTHER = 0;
  /** Chroma at full size. */
  public static final int RATE_444 = 1;
  /** Chroma at half the width. */
  public static final int RATE_422 = 2;
  /** Chroma at half the width and half the height. */
  public static final int RATE_420 = 3;

  /** Enlarge chroma by interpolation; the default. */
  public static final int FILTER_INTERPOLATE = 0;
  /** Enlarge chroma by repeating its samples. */
  public static final int FILTER_REPLICATE = 1;

  private Decoder() {}

  /**
   * Makes a decoder and reads the stream up to its first scan. A stream that is not JPEG still gives a handle; {@link
   * #nGetSize} then reports no image. The decoder reads up to 128 KB ahead, and does not give those bytes back.
   *
   * @param in an object with {@code int read(byte[], int, int)}, such as an {@code InputStream}
   * @return the handle, or 0 when {@code in} is no stream or memory has run out
   */
  public static native int njpeg_decode_init(Object in);

  /**
   * Decodes the frame into an image that the decoder keeps for {@link #nSetData}, and lets go of the stream. A file
   * that is cut short gives the picture so far, provided that every component of a sequential frame has been begun.
   * Only the first call decodes; another discards the image and reports none.
   *
   * @param handle the decoder
   * @param info receives the image's description, indexed by the {@code INFO_} constants
   * @throws pixCraftException for a dead handle, or an {@code info} that is null or too short
   */
  public static native void njpeg_decode(int handle, int[] info);

  /**
   * Describes the frame without decoding it, with the channels that it stores and the format that has been asked for.
   * A JPEG-LS frame whose scan selects a mapping table stores the channels of the table's entries. The decoded image
   * may have other channels and another stride, so size arrays by what {@link #njpeg_decode} reports.
   *
   * @param handle the decoder
   * @param info receives the description, indexed by the {@code INFO_} constants
   * @throws pixCraftException for a dead handle, or an {@code info} that is null or too short
   */
  public static native void nGetSize(int handle, int[] info);

  /**
   * Copies the decoded image, at its own stride whatever the stride of {@code image} says.
   *
   * @param image an {@link Image}, whose array receives the bytes from its offset on
   * @param nbytes how many bytes to copy: height times stride for the whole image
   * @param handle the decoder
   * @throws pixCraftException for a dead handle, when there is no decoded image, or when {@code nbytes} is negative or
   *     more than either side holds
   */
  public static native void nSetData(Object image, int nbytes, int handle);

  /**
   * Chooses the layout of the decoded pixels. Grey, RGB, BGR, ARGB, ABGR and the components as stored can be had from
   * most frames. The default, {@link Image#FORMAT_AUTO}, gives grey for one component and RGB for three; for four it
   * gives RGBA, or CMYK (0 for no ink) if they are YCCK. A DCT frame of plain CMYK has no default: ask for it as stored
   * or as RGB.
   *
   * <p>A format that the frame cannot be given in shows later as no image, except that 12-bit DCT frames fall back on
   * grey, RGB or, for two and four components, the components as stored.
   *
   * @param handle the decoder
   * @param format one of the {@code FORMAT_} codes of {@link Image}
   * @return 0, or 1 for a dead handle
   */
  public static native int nSetFormat(int handle, int format);

  /**
   * Chooses how 4:2:2 and 4:2:0 chroma is enlarged. Progressive frames are always interpolated; 12-bit 4:2:0 frames
   * and all other samplings are always replicated.
   *
   * @param handle the decoder
   * @param filter {@link #FILTER_REPLICATE}; any other value interpolates
   * @return 0, or 1 for a dead handle
   */
  public static native int nSetFilter(int handle, int filter);

  /**
   * Tells the frame's precision.
   *
   * @param handle the decoder
   * @return the bits in a sample; 0 without a frame header, -1 for a dead handle
   */
  public static native int nGetDepth(int handle);

  /**
   * Tells what the stored components are taken for, going by their number, the mode, any Adobe and JFIF segments and
   * the identifiers of three DCT components. A JPEG-LS frame whose colour transform is not undone gives
   * {@link Image#FORMAT_AS_STORED}.
   *
   * @param handle the decoder
   * @return one of the {@code FORMAT_} codes of {@link Image}; -1 for a dead handle
   */
  public static native int nGetType(int handle);

  /**
   * Tells how the frame is coded.
   *
   * @param handle the decoder
   * @return one of the {@code MODE_} codes; -1 for a dead handle
   */
  public static native int nGetMode(int handle);

  /**
   * Tells the frame's chroma sampling.
   *
   * @param handle the decoder
   * @return one of the {@code RATE_} codes; -1 for a dead handle
   */
  public static native int nGetRate(int handle);

  /**
   * Tells how many bytes of the stream have been used, not counting those only read ahead. After decoding, that is up
   * to the end of the image.
   *
   * @param handle the decoder
   * @return the count; -1 for a dead handle
   */
  public static native int nGetLength(int handle);

  /**
   * Releases the decoder and its image.
   *
   * @param handle the decoder; a dead handle is ignored
   */
  public static native void njpeg_decode_free(int handle);
}
