package com.dax.pixcraft;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import com.dax.pixcraft.codec.jp2k.Box;
import com.dax.pixcraft.codec.jp2k.CompParams;
import com.dax.pixcraft.codec.jp2k.Params;
import com.dax.pixcraft.codec.jp2k.Size;
import com.dax.pixcraft.pxcr.Image;
import com.dax.pixcraft.pxcr.pixCraftException;
import com.dax.pixcraft.testing.MemoryStream;
import com.dax.pixcraft.testing.Pictures;
import examples.Format;
import examples.Jpeg;
import examples.Jpeg2000;
import examples.Png;
import java.io.IOException;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.Random;
import java.util.function.IntConsumer;
import java.util.function.IntSupplier;
import java.util.function.Supplier;
import java.util.stream.IntStream;
import org.junit.jupiter.api.Test;

/**
 * Every native method of every class, with every sort of handle and argument and in any order. Whatever comes of it
 * must be a result, the library's exception or the stream's own; -Xcheck:jni fails the test for anything else.
 */
class ArgumentsTest {
  private static final int HANDLE_LIMIT = 262_144;
  private static final Image PICTURE = Pictures.noise(3, 16, 8);

  /** How to make and end a live handle of each class; Util has none. */
  private record Kind(Class<?> owner, IntSupplier make, IntConsumer end) {}

  private static final List<Kind> KINDS = List.of(
      new Kind(com.dax.pixcraft.codec.vazu.Util.class, () -> 0, handle -> {}),
      new Kind(com.dax.pixcraft.codec.g3fax.Decoder.class,
          () -> com.dax.pixcraft.codec.g3fax.Decoder.G3FAXDecoderInit(16, 8, 0),
          com.dax.pixcraft.codec.g3fax.Decoder::G3FAXDecoderFini),
      new Kind(com.dax.pixcraft.codec.g3fax.Encoder.class,
          () -> com.dax.pixcraft.codec.g3fax.Encoder.G3FAXEncoderInit(16, 8, 2, 0),
          handle -> com.dax.pixcraft.codec.g3fax.Encoder.G3FAXEncoderFini(handle, null, 0)),
      new Kind(com.dax.pixcraft.codec.g4fax.Decoder.class,
          () -> com.dax.pixcraft.codec.g4fax.Decoder.G4FAXDecoderInit(16, 8, 0),
          com.dax.pixcraft.codec.g4fax.Decoder::G4FAXDecoderFini),
      new Kind(com.dax.pixcraft.codec.g4fax.Encoder.class,
          () -> com.dax.pixcraft.codec.g4fax.Encoder.G4FAXEncoderInit(16, 8, 0),
          handle -> com.dax.pixcraft.codec.g4fax.Encoder.G4FAXEncoderFini(handle, null, 0)),
      new Kind(com.dax.pixcraft.codec.jp2k.Decoder.class,
          () -> com.dax.pixcraft.codec.jp2k.Decoder.decode_init(fileOf(new Jpeg2000(0)), 0),
          com.dax.pixcraft.codec.jp2k.Decoder::decode_free),
      new Kind(com.dax.pixcraft.codec.jp2k.Encoder.class,
          () -> com.dax.pixcraft.codec.jp2k.Encoder.encode_init(new MemoryStream(), 0),
          com.dax.pixcraft.codec.jp2k.Encoder::encode_free),
      new Kind(com.dax.pixcraft.codec.jpeg.Decoder.class,
          () -> com.dax.pixcraft.codec.jpeg.Decoder.njpeg_decode_init(fileOf(new Jpeg(0, 80))),
          com.dax.pixcraft.codec.jpeg.Decoder::njpeg_decode_free),
      new Kind(com.dax.pixcraft.codec.jpeg.Encoder.class, com.dax.pixcraft.codec.jpeg.Encoder::njpeg_encode_init,
          com.dax.pixcraft.codec.jpeg.Encoder::njpeg_encode_free),
      new Kind(com.dax.pixcraft.codec.png.Decoder.class,
          () -> com.dax.pixcraft.codec.png.Decoder.decode_init(fileOf(new Png())),
          com.dax.pixcraft.codec.png.Decoder::decode_free),
      // The encode ends the handle, even when it has nothing to encode.
      new Kind(com.dax.pixcraft.codec.png.Encoder.class, com.dax.pixcraft.codec.png.Encoder::encode_init,
          handle -> ignoreFailure(() -> com.dax.pixcraft.codec.png.Encoder.encode(null, null, handle, 0))));

  private static final int[] INTS = {Integer.MIN_VALUE, -1, 0, 1, 3, 16, Integer.MAX_VALUE};
  private static final long[] LONGS = {Long.MIN_VALUE, -1, 0, 1, Integer.MAX_VALUE + 1L, Long.MAX_VALUE};
  private static final double[] DOUBLES = {Double.NaN, Double.NEGATIVE_INFINITY, -1, 0, 0.5, 1e300};
  private static final int[] ARRAY_LENGTHS = {-1, 0, 1, 9, 1 << 12};

  /** Objects of every sort that a native method takes, most of them wrong for it; fresh for each call. */
  private static final List<Supplier<Object>> OBJECTS = List.of(() -> null, () -> "neither stream nor image",
      () -> new int[3], () -> copy(PICTURE), () -> new Image(), () -> new MemoryStream(),
      () -> new Image(Image.TYPE_U8, 3, 16, 8, 48, new short[384]),
      () -> new Image(Image.TYPE_S16, 1, 16, 8, -32, new short[128]),
      () -> new Image(Image.TYPE_U8, 3, 16, 8, 48, new byte[383]), () -> new Image(7, 1, 1, 1, 1, new byte[1]),
      () -> fileOf(new Jpeg(0, 80)), () -> fileOf(new Jpeg2000(0)), () -> fileOf(new Png()), Size::new,
      Params::new, CompParams::new, Box::new);
  private static final List<Supplier<Object[]>> OBJECT_ARRAYS = List.of(() -> null, () -> new Object[0],
      () -> new Object[] {null}, () -> new Object[] {"text", 1}, () -> new Object[] {new byte[64]},
      () -> new Object[] {new byte[64], new short[3]},
      () -> new Object[] {copy(PICTURE), copy(PICTURE), copy(PICTURE)}, () -> new Object[] {new double[1 << 10]});

  @Test
  void everyMethodTakesAnyHandleAndAnyArgument() throws IllegalAccessException {
    for (Kind kind : KINDS) {
      int foreign = KINDS.get((KINDS.indexOf(kind) + 2) % KINDS.size()).make.getAsInt();
      for (Method method : nativeMethods(kind.owner)) {
        for (int variant = 0; variant < 12; variant++) {
          int dead = kind.make.getAsInt();
          kind.end.accept(dead);
          int live = kind.make.getAsInt();
          for (int handle : new int[] {0, -1, Integer.MIN_VALUE, Integer.MAX_VALUE, dead, foreign, live}) {
            call(kind, method, handle, new Random(variant));
          }
          kind.end.accept(live);
        }
      }
      endAny(foreign);
    }
    assertEquals(HANDLE_LIMIT, vacantHandles());
  }

  @Test
  void callsMayComeInAnyOrder() throws IllegalAccessException {
    Random random = new Random(7);
    for (Kind kind : KINDS) {
      List<Method> methods = nativeMethods(kind.owner);
      for (int round = 0; round < 60; round++) {
        int live = kind.make.getAsInt();
        for (int step = 0; step < 12; step++) {
          call(kind, methods.get(random.nextInt(methods.size())), live, random);
        }
        kind.end.accept(live);
      }
    }
    assertEquals(HANDLE_LIMIT, vacantHandles());
  }

  /** Calls the method with the handle in its place and the other arguments drawn at random. */
  private static void call(Kind kind, Method method, int handle, Random random) throws IllegalAccessException {
    List<Class<?>> types = List.of(method.getParameterTypes());
    // The handle is the first int, but for the one method that takes it last.
    int handleAt = method.getName().equals("nSetData") ? types.lastIndexOf(int.class) : types.indexOf(int.class);
    Object[] arguments = new Object[types.size()];
    for (int i = 0; i < arguments.length; i++) {
      Class<?> type = types.get(i);
      if (i == handleAt) {
        arguments[i] = handle;
      } else if (type == int.class) {
        arguments[i] = INTS[random.nextInt(INTS.length)];
      } else if (type == long.class) {
        arguments[i] = LONGS[random.nextInt(LONGS.length)];
      } else if (type == double.class) {
        arguments[i] = DOUBLES[random.nextInt(DOUBLES.length)];
      } else if (type == Object[].class) {
        arguments[i] = OBJECT_ARRAYS.get(random.nextInt(OBJECT_ARRAYS.size())).get();
      } else if (type.isArray()) {
        int length = ARRAY_LENGTHS[random.nextInt(ARRAY_LENGTHS.length)];
        arguments[i] = length < 0 ? null : java.lang.reflect.Array.newInstance(type.getComponentType(), length);
      } else {
        arguments[i] = OBJECTS.get(random.nextInt(OBJECTS.size())).get();
      }
    }
    String what = kind.owner.getName() + "." + method.getName() + Arrays.deepToString(arguments);
    Object result = null;
    try {
      result = method.invoke(null, arguments);
    } catch (InvocationTargetException thrown) {
      Throwable cause = thrown.getCause();
      boolean fromStream = cause instanceof IOException
          && cause.getStackTrace()[0].getClassName().equals(MemoryStream.class.getName());
      if (!(cause instanceof pixCraftException) && !fromStream) fail(what, cause);
    }
    // A handle that a call makes is the test's to end.
    if (method.getName().toLowerCase().contains("init") && result instanceof Integer made && made != 0) endAny(made);
  }

  private static List<Method> nativeMethods(Class<?> owner) {
    List<Method> methods = new ArrayList<>(Arrays.asList(owner.getDeclaredMethods()));
    methods.removeIf(method -> !Modifier.isNative(method.getModifiers()));
    methods.sort(Comparator.comparing(Method::toString));
    assertTrue(!methods.isEmpty(), owner.getName());
    return methods;
  }

  /** Ends a handle of whatever kind it is; the others ignore it. */
  private static void endAny(int handle) {
    for (Kind kind : KINDS) kind.end.accept(handle);
  }

  private static MemoryStream fileOf(Format format) {
    MemoryStream file = new MemoryStream();
    ignoreFailure(() -> format.write(PICTURE, file));
    return new MemoryStream(file.toByteArray());
  }

  private static Image copy(Image image) {
    return new Image(image.type, image.channels, image.width, image.height, image.stride,
        Pictures.samples(image).clone());
  }

  private interface Job {
    void run() throws IOException;
  }

  private static void ignoreFailure(Job job) {
    try {
      job.run();
    } catch (IOException | pixCraftException expected) {
      // Only the handle's end matters here.
    }
  }

  private static int vacantHandles() {
    int[] handles = IntStream.generate(() -> com.dax.pixcraft.codec.g3fax.Encoder.G3FAXEncoderInit(1, 1, 1, 0))
        .takeWhile(handle -> handle != 0).toArray();
    for (int handle : handles) com.dax.pixcraft.codec.g3fax.Encoder.G3FAXEncoderFini(handle, null, 0);
    return handles.length;
  }
}
