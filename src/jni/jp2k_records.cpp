/*
 * Converts codec records to and from Java objects by walking a list of field names and a tuple of
 * struct members in step. java_record looks up the field IDs once, and then read_ints or
 * write_ints moves the int fields. An array is handled apart, through the last ID. On the way in
 * it is copied to a new codec block, and on the way out into the array that the object already
 * holds.
 */
#include "jni/jp2k_records.h"

#include <array>
#include <cstdio>
#include <tuple>

#include "jni/arrays.h"
#include "jni/fields.h"

namespace {

// Each list of names goes with the members that int_members ties together, in the same order. An array, where
// the object has one, comes last.
constexpr jni_field SIZE_FIELDS[] = {{"xsize"},  {"ysize"},   {"xosize"},  {"yosize"},
                                     {"xtsize"}, {"ytsize"},  {"xtosize"}, {"ytosize"},
                                     {"csize"},  {"nxtiles"}, {"nytiles"}};
constexpr jni_field COMP_PARAMS_FIELDS[] = {{"depth"},    {"maxlvls"},  {"cbwexpn"}, {"cbhexpn"}, {"cbstyle"},
                                            {"prcwexpn"}, {"prchexpn"}, {"ngbits"},  {"xstep"},   {"ystep"}};
// Five names go with the four members that int_members ties, so the int loops stop before
// `ilrates`, and its ID is the one that ids.back() returns. "[D" is the JNI signature of double[].
constexpr jni_field PARAMS_FIELDS[] = {
    {"enablemct"}, {"wavemode"}, {"cstyle"}, {"prgorder"}, {"ilrates", "[D"}};
// The size of a box has no Java field, because the length of `data` supplies it.
constexpr jni_field BOX_FIELDS[] = {{"type"}, {"data", "[B"}};

// std::tie yields references, so read_ints assigns straight into the caller's record. Adding a
// member means adding its name at the same place in the field list; a mismatch in order would
// compile and swap values.
auto int_members(jp2k_size_params& r) {
  return std::tie(r.xsize, r.ysize, r.xosize, r.yosize, r.xtsize, r.ytsize, r.xtosize, r.ytosize, r.csize,
                  r.nxtiles, r.nytiles);
}
auto int_members(jp2k_comp_params& r) {
  return std::tie(r.depth, r.maxlvls, r.cbwexpn, r.cbhexpn, r.cbstyle, r.prcwexpn, r.prchexpn, r.ngbits,
                  r.xstep, r.ystep);
}
auto int_members(jp2k_params& r) { return std::tie(r.enablemct, r.wavemode, r.cstyle, r.prgorder); }
auto int_members(jp2k_box& r) { return std::tie(r.type); }

// A Java object with the IDs of its fields.
template <size_t Count>
struct java_record {
  JNIEnv* env;
  jobject object;
  std::array<jfieldID, Count> ids{};
  // Must stay declared after `ids`. Members are initialized in declaration order, and this one's
  // initializer fills `ids`, which would otherwise be cleared again afterwards.
  bool has_fields;

  java_record(JNIEnv* env, jobject object, const jni_field (&fields)[Count])
      : env(env), object(object), has_fields(jni_field_ids(env, object, fields, ids)) {}

  bool read_ints(auto& record) const {
    const jfieldID* id = ids.data();
    // A fold over the comma operator runs from left to right, so the first ID goes with the first
    // member, the second with the second, and so on.
    const auto read = [&](auto&... member) { ((member = env->GetIntField(object, *id++)), ...); };
    if (has_fields) std::apply(read, int_members(record));
    return has_fields;
  }

  // Takes the record by value because callers hold it as const, while int_members wants a
  // reference it can modify.
  bool write_ints(auto record) const {
    const jfieldID* id = ids.data();
    const auto write = [&](auto... member) { (env->SetIntField(object, *id++, member), ...); };
    if (has_fields) std::apply(write, int_members(record));
    return has_fields;
  }

  // Null both when the fields are missing and when the object's array field is null. The result is
  // a new local reference, which callers wrap in jni_local.
  jobject array() const { return has_fields ? env->GetObjectField(object, ids.back()) : nullptr; }
};

// A block for the array's elements, whose number goes to `count`; null without memory.
template <typename Element>
Element* block_for(JNIEnv* env, jarray array, int32_t& count) {
  count = env->GetArrayLength(array);
  // Allocated with the codec's own allocator, since the block is later released by jp2k_free.
  // Three doubles, for example, ask for 24 bytes.
  return static_cast<Element*>(jp2k_malloc(pxcr_checked_size(count, sizeof(Element))));
}

}  // namespace

bool jni_jp2k_size_from_java(JNIEnv* env, jp2k_size_params* size, jobject object) {
  return java_record(env, object, SIZE_FIELDS).read_ints(*size);
}

bool jni_jp2k_size_to_java(JNIEnv* env, jobject object, const jp2k_size_params* size) {
  return java_record(env, object, SIZE_FIELDS).write_ints(*size);
}

bool jni_jp2k_comp_params_from_java(JNIEnv* env, jp2k_comp_params* params, jobject object) {
  if (!java_record(env, object, COMP_PARAMS_FIELDS).read_ints(*params)) return false;
  // Only the low eight bits count: 262 becomes 6, and -1 becomes 255.
  params->cbwexpn &= UINT8_MAX;
  params->cbhexpn &= UINT8_MAX;
  return true;
}

bool jni_jp2k_comp_params_to_java(JNIEnv* env, jobject object, const jp2k_comp_params* params) {
  return java_record(env, object, COMP_PARAMS_FIELDS).write_ints(*params);
}

bool jni_jp2k_params_from_java(JNIEnv* env, jp2k_params* params, jobject object) {
  const java_record source(env, object, PARAMS_FIELDS);
  const jni_local<jdoubleArray> rates(env, source.array());
  *params = {};
  // Without an array the record keeps a null `ilrates` and a count of 0, which is still a success.
  if (rates) {
    params->ilrates = block_for<double>(env, rates, params->nilrates);
    if (!params->ilrates) return false;
    env->GetDoubleArrayRegion(rates, 0, params->nilrates, params->ilrates);
  }
  // This can fail only when fields are missing. In that case array() gave null and no block was
  // allocated, so a false result never leaves one behind.
  return source.read_ints(*params);
}

bool jni_jp2k_params_to_java(JNIEnv* env, jobject object, const jp2k_params* params) {
  const java_record target(env, object, PARAMS_FIELDS);
  // The rates go first, so that an array that is too short is found before any int field has been
  // changed.
  if (params->ilrates && params->nilrates > 0) {
    const jni_local<jdoubleArray> rates(env, target.array());
    if (!jni_array_holds(env, rates, params->nilrates)) return false;
    // Elements beyond `nilrates` in a longer array keep their old values.
    env->SetDoubleArrayRegion(rates, 0, params->nilrates, params->ilrates);
  }
  return target.write_ints(*params);
}

bool jni_jp2k_box_from_java(JNIEnv* env, jp2k_box* box, jobject object) {
  const java_record source(env, object, BOX_FIELDS);
  const jni_local<jbyteArray> payload(env, source.array());
  *box = {};
  if (payload) {
    box->data = block_for<uint8_t>(env, payload, box->size);
    if (!box->data) return false;
    env->GetByteArrayRegion(payload, 0, box->size, reinterpret_cast<jbyte*>(box->data));
  }
  return source.read_ints(*box);
}

bool jni_jp2k_box_to_java(JNIEnv* env, jobject object, const jp2k_box* box) {
  const java_record target(env, object, BOX_FIELDS);
  const jni_local<jbyteArray> payload(env, target.array());
  // A missing payload array is accepted here, whereas rates without an array to go into make
  // jni_jp2k_params_to_java fail.
  if (payload && box->size > 0) {
    if (!jni_array_holds(env, payload, box->size)) return false;
    env->SetByteArrayRegion(payload, 0, box->size, reinterpret_cast<const jbyte*>(box->data));
  }
  return target.write_ints(*box);
}

jstring jni_jp2k_version(JNIEnv* env) {
  std::array<char, 80> text;
  // snprintf cuts the text to 79 characters and a terminator if the version is very long.
  std::snprintf(text.data(), text.size(), "%s:transKitwrapper", jp2k_get_version());
  return env->NewStringUTF(text.data());
}
