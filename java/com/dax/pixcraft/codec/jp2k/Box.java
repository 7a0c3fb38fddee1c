package com.dax.pixcraft.codec.jp2k;

/**
 * A box of a JP2 file. The codec reads these fields by name, so an object of any other class that has them serves as
 * well.
 */
public class Box {
  /** The four characters of the box's type, the first in the highest byte: 0x786D6C20 is "xml ". */
  public int type;
  /** The payload, without the box's header; or null. */
  public byte[] data;

  /** Makes a box without type or payload. */
  public Box() {}

  /**
   * Makes a box over the caller's array.
   *
   * @param type the four characters of the type
   * @param data the payload, or room for it
   */
  public Box(int type, byte[] data) {
    this.type = type;
    this.data = data;
  }
}
