package com.dax.pixcraft.codec.jp2k;

import com.dax.pixcraft.pxcr.Image;
import com.dax.pixcraft.pxcr.NativeLibrary;
import com.dax.pixcraft.pxcr.pixCraftException;

/**
 * Decodes JPEG 2000: JP2 files and raw code streams.
 *
 * <pre>{@code
 * int decoder = Decoder.decode_init(in, 0);
 * try {
 *   Image image = new Image();
 *   if (Decoder.decode_comp_size(decoder, image, 0) != 0) throw new IOException("not for one image");
 *   image.data = new byte[image.stride * image.height];  // for Image.TYPE_U8
 *   if (Decoder.decode(decoder, new Object[] {image}, 0) != 0) throw new IOException("cannot decode");
 * } finally {
 *   Decoder.decode_free(decoder);
 * }
 * }</pre>
 *
 * <p>The decoder keeps no samples between calls. Each call that needs the input seeks to its start and reads it
 * again, so calls may come in any order, and a setting holds from the next call on. Once the stream has thrown an
 * exception, every call that needs it fails.
 *
 * <p>With {@link #MODE_TILE} a call holds only its own tile. It finds every tile-part of that tile, wherever the
 * code stream puts it, and passes over those of other tiles by their lengths, so decoding every tile reads the input
 * once for each. After seeking to the start it only reads on and seeks forward, unless the last tile-part has no
 * length: that one is read past its end, and the stream is sent back to the EOC marker within what it has just
 * delivered. So a source that cannot go back may serve it through a {@code seek} that opens the source again for the
 * file's start, skips ahead for a later position, and throws otherwise. Decoding the whole picture seeks back once
 * in a call where a tile has several tile-parts or their count is missing, to count them ahead, and such a stream
 * then fails.
 *
 * <p>Samples arrive as the code stream has them. Palette, channel-definition and colour boxes are listed by
 * {@link #decode_box_size} but not applied.
 */
public final class Decoder {
  /** One image holds the whole picture, and its channels are the components: at most four, and all alike. */
  public static final int MODE_COMPOSITE = 0;
  /** A mode bit: each component goes to a single-channel image of its own. */
  public static final int MODE_COMPONENT = 1;
  /** A mode bit: each call decodes one tile, into the top left corner of the images. */
  public static final int MODE_TILE = 2;

  static {
    NativeLibrary.load();
  }

  private Decoder() {}

  /**
   * Names the codec's version.
   *
   * @return module, version, date, platform and binding, separated by colons
   */
  public static native String decode_get_version();

  /**
   * Makes a decoder. Nothing is read yet.
   *
   * @param in an object with {@code int read(byte[], int, int)} and {@code void seek(long)}
   * @param base the position in the stream at which the file starts; the 2<sup>31</sup> - 1 bytes from there on can
   *     be reached
   * @return a handle, or 0 when {@code in} is no such stream or memory runs out
   */
  public static native int decode_init(Object in, long base);

  /**
   * Releases a decoder. The stream is not closed.
   *
   * @param handle the decoder
   */
  public static native void decode_free(int handle);

  /**
   * Chooses how the picture is divided among images and calls; at first it is {@link #MODE_COMPOSITE}.
   *
   * @param handle the decoder
   * @param mode {@link #MODE_COMPOSITE} or {@link #MODE_COMPONENT}, plus {@link #MODE_TILE} if wanted
   * @return 0, or 1 for a bad handle
   */
  public static native int decode_set_mode(int handle, int mode);

  /**
   * Limits the quality layers that are decoded; at first to 16384.
   *
   * @param handle the decoder
   * @param layers how many layers
   * @return 0, or 1 for a bad handle
   */
  public static native int decode_set_maxlyrs(int handle, int layers);

  /**
   * Limits the resolutions that are decoded to the lowest {@code levels + 2}: 0 decodes the lowest band and the
   * coarsest level of detail, and -1 the lowest band alone. The picture keeps its full size and only loses detail.
   *
   * @param handle the decoder
   * @param levels the levels of detail after the first; 32 and more are all
   * @return 0, or 1 for a bad handle
   */
  public static native int decode_set_maxlvls(int handle, int levels);

  /**
   * Limits the packets that one {@link #decode} call decodes, counted over all its tiles.
   *
   * @param handle the decoder
   * @param packets how many packets; negative, as at first, for all
   * @return 0, or 1 for a bad handle
   */
  public static native int decode_set_maxpkts(int handle, int packets);

  /**
   * Limits the coded bytes that are decoded, sharing them among the tiles by size.
   *
   * <p>The limit takes effect from the <em>second</em> pass over the input: the shares are known only when a pass has
   * reached the end of the code stream, so the first {@link #decode} after this call is not yet bound by it. The
   * first {@link #decode_box_size} counts as a pass, too.
   *
   * @param handle the decoder
   * @param rate the fraction of the uncompressed size; negative to use {@code bytes}; 0 lifts the limit at once
   * @param bytes the number of bytes, when {@code rate} is negative
   * @return 0, or 1 for a bad handle
   */
  public static native int decode_set_rate(int handle, double rate, int bytes);

  /**
   * Reports the reference grid. For input that is not JPEG 2000 every field becomes 0.
   *
   * @param handle the decoder
   * @param size a {@link Size} to fill
   * @return 0, or 1 for a bad handle or object, a broken stream or no memory
   */
  public static native int decode_size(int handle, Object size);

  /**
   * Describes the image that {@link #decode} needs in the current mode, by setting every field but {@code offset},
   * {@code paddings} and {@code data}. The type is {@link Image#TYPE_BIT} for 1-bit samples, {@link Image#TYPE_U8}
   * up to 8 bits, {@link Image#TYPE_S16} up to 16 and {@link Image#TYPE_S32} above, whether they are signed or not.
   * With {@link #MODE_TILE} the size is that of a whole tile.
   *
   * @param handle the decoder
   * @param image an {@link Image} to fill
   * @param component which component; 0 without {@link #MODE_COMPONENT}
   * @return 0; or 1, with the image as it was, when there is no such component, or when the components are too many
   *     or too unlike for {@link #MODE_COMPOSITE}
   * @throws pixCraftException if {@code image} is null or lacks the fields
   */
  public static native int decode_comp_size(int handle, Object image, int component);

  /**
   * Reports the number of quality layers of the tile that was decoded last.
   *
   * @param handle the decoder
   * @param params not used
   * @return the number, which is 0 before the first {@link #decode}; -1 for a bad handle or a broken stream
   */
  public static native int decode_nilrates(int handle, Object params);

  /**
   * Reports the coding parameters of the tile that was decoded last. Before the first {@link #decode} they all read
   * 0.
   *
   * @param handle the decoder
   * @param params a {@link Params} to fill
   * @return 0, or 1 for a bad handle or object or a broken stream
   */
  public static native int decode_params(int handle, Object params);

  /**
   * Reports a component's parameters. {@code depth}, {@code xstep} and {@code ystep} are known at once; the others
   * are those of the tile that was decoded last, and read 0 before the first {@link #decode}.
   *
   * @param handle the decoder
   * @param params a {@link CompParams} to fill
   * @param component which component; a negative number gives all zeros
   * @return 0, or 1 for a bad handle or object, or when there is no such component
   */
  public static native int decode_comp_params(int handle, Object params, int component);

  /**
   * Decodes the picture, or one tile, straight into the images' arrays. Images may share an array.
   *
   * <p>Each image must have the type, channels and size that {@link #decode_comp_size} gives. With
   * {@link #MODE_TILE} any image of an integer type serves that has room for the tile; an element narrower than the
   * samples takes their low bits, and what lies outside the tile is left alone.
   *
   * <p>Damage is forgiven where something can be shown: a stream that breaks off, or whose markers turn unreadable
   * between tile-parts, still gives 0 once a tile has been reconstructed, from as much of its last tile-part as there
   * is. Tiles that were never reached are left alone, as is a tile of the grid that the file does not carry. But a
   * packet that cannot be decoded while its tile-part holds more data gives 1, however many tiles were reconstructed
   * before it; the images keep what was written. So does a packet that holds a marker, which no encoder writes
   * there, where the packets after it do not read or no marker follows its tile-part.
   *
   * @param handle the decoder
   * @param images one {@link Image}, or with {@link #MODE_COMPONENT} one for each component
   * @param tile with {@link #MODE_TILE}, the tile's number in raster order from 0; otherwise not used
   * @return 0; or 1 when the input is not JPEG 2000, contradicts itself or breaks off before any tile, when a packet
   *     cannot be decoded while its tile-part holds more data, when the tile lies outside the grid, when the images
   *     are too few or unfit, or when memory runs out. The images may then be partly written.
   * @throws pixCraftException if an image is null, or its array is not of its type or does not hold it
   */
  public static native int decode(int handle, Object[] images, int tile);

  /**
   * Moves to the next box of a JP2 file. Boxes come in file order; a superbox comes before its contents, and neither
   * it nor the code-stream box has a payload here. After the last box the list starts again.
   *
   * @param handle the decoder
   * @return the length of the box's payload; -1 after the last box, for a raw code stream, and on failure
   */
  public static native int decode_box_size(int handle);

  /**
   * Delivers the box that {@link #decode_box_size} has moved to.
   *
   * @param handle the decoder
   * @param box a {@link Box}, which gets the type and, unless its {@code data} is null, the payload
   * @return 0, or 1 for a bad handle or object, when there is no current box, or when {@code data} is too short
   */
  public static native int decode_box(int handle, Object box);
}
