/*
 * Checks that an int32_t handle leads to its native object only while the handle is live, names
 * the right kind and is not leased already. Each object counts itself in `alive`, which has to be
 * back at zero when a test ends. The full-table test also needs the tests before it to have
 * emptied the table, since it expects to get every slot.
 */
#include "jni/handles.h"

#include <atomic>
#include <thread>
#include <vector>

#include "support/checks.h"

namespace {

std::atomic<int> alive;

template <jni_handle_kind Kind>
struct counted {
  static constexpr jni_handle_kind kind = Kind;
  int uses = 0;
  counted() { ++alive; }
  ~counted() { --alive; }
};
using decoder = counted<JNI_G3FAX_DECODER>;
using encoder = counted<JNI_G3FAX_ENCODER>;

// Gives 0 when the table is full, and the refused object must be destroyed too, or `alive` would
// exceed the slot count.
int32_t new_decoder() { return jni_handle_new(heap_object_new<decoder>()); }

TEST(Handles, OnlyALiveHandleOfTheRightKindIsLeased) {
  const int32_t handle = new_decoder();
  ASSERT_GT(handle, 0);
  // The last of these equals the live handle modulo the slot count, so a lookup by that remainder
  // alone would wrongly find the object.
  for (const int32_t wrong : {0, -1, INT32_MIN, INT32_MAX, handle + 1, handle + JNI_HANDLE_SLOTS}) {
    EXPECT_FALSE(jni_lease<decoder>(wrong)) << wrong;
    jni_handle_free<decoder>(wrong);
  }
  EXPECT_FALSE(jni_lease<encoder>(handle));
  jni_handle_free<encoder>(handle);
  EXPECT_TRUE(jni_lease<decoder>(handle));

  jni_handle_free<decoder>(handle);
  jni_handle_free<decoder>(handle);
  EXPECT_FALSE(jni_lease<decoder>(handle));
  EXPECT_EQ(alive, 0);
}

TEST(Handles, AHandleFreedWhileInUseDiesWithItsLease) {
  const int32_t handle = new_decoder();
  {
    const jni_lease<decoder> running(handle);
    // A lease is exclusive: the same handle cannot be leased again until `running` ends.
    EXPECT_FALSE(jni_lease<decoder>(handle));
    jni_handle_free<decoder>(handle);
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);
  EXPECT_FALSE(jni_lease<decoder>(handle));
}

TEST(Handles, AFullTableRefusesAndAReusedSlotDoesNotReviveItsOldHandle) {
  std::vector<int32_t> handles;
  while (const int32_t handle = new_decoder()) handles.push_back(handle);
  EXPECT_EQ(std::ssize(handles), JNI_HANDLE_SLOTS);
  EXPECT_EQ(alive, JNI_HANDLE_SLOTS);

  const int32_t old = handles[7];
  jni_handle_free<decoder>(old);
  // The slot just freed is the only empty one, so the new handle must take it.
  handles[7] = new_decoder();
  EXPECT_TRUE(jni_lease<decoder>(handles[7]));
  EXPECT_FALSE(jni_lease<decoder>(old));

  for (const int32_t handle : handles) jni_handle_free<decoder>(handle);
  EXPECT_EQ(alive, 0);
}

TEST(Handles, ThreadsMayUseAndFreeOneAnothersHandles) {
  std::atomic<int32_t> shared{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < 20000; ++round) {
        // Exclusive leases are what lets eight threads increment a plain int.
        if (const jni_lease<decoder> lease{shared.load(std::memory_order_relaxed)}) ++lease->uses;
        // The exchange gives each old handle to exactly one thread to free. The initial 0 is freed
        // without effect, and the last handle stays for the free after the joins.
        jni_handle_free<decoder>(shared.exchange(new_decoder(), std::memory_order_relaxed));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  jni_handle_free<decoder>(shared);
  EXPECT_EQ(alive, 0);
}

}  // namespace
