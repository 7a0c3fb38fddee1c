package com.dax.pixcraft.codec.jp2k;

/**
 * The reference grid, on which the picture and its tiles lie. The picture covers x from {@code xosize} up to
 * {@code xsize}, and likewise y; a component has a sample wherever x and y are multiples of its steps.
 *
 * <p>The codec reads these fields by name, so an object of any other class that has them serves as well. A file may
 * hold values up to 2<sup>32</sup> - 1, which arrive here as unsigned numbers.
 */
public class Size {
  /** The right edge of the picture. */
  public int xsize;
  /** The bottom edge of the picture. */
  public int ysize;
  /** The left edge of the picture. */
  public int xosize;
  /** The top edge of the picture. */
  public int yosize;
  /** The width of a tile. */
  public int xtsize;
  /** The height of a tile. */
  public int ytsize;
  /** The left edge of the first tile. */
  public int xtosize;
  /** The top edge of the first tile. */
  public int ytosize;
  /** The number of components. */
  public int csize;
  /** The number of tiles across. */
  public int nxtiles = 1;
  /** The number of tiles down. */
  public int nytiles = 1;

  /** Makes a grid of one tile whose other fields are 0, for a decoder to fill in or an encoder to derive. */
  public Size() {}
}
