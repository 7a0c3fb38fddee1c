/** JPEG (ITU-T T.81) and JPEG-LS (ITU-T T.87). Handles and streams follow {@link com.dax.pixcraft.pxcr}. */
package com.dax.pixcraft.codec.jpeg;
