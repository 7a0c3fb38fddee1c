package com.dax.pixcraft.pxcr;

/**
 * Raised for an image or array that does not hold what its description says, and for a failure in a method that has
 * no result to report it with. The message is the same for every cause.
 */
public class pixCraftException extends RuntimeException {
  private static final long serialVersionUID = 1L;

  /**
   * Makes the exception.
   *
   * @param message the detail message
   */
  public pixCraftException(String message) {
    super(message);
  }
}
