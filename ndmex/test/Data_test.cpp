// Typed access and the class dispatch: Data<T> reads only what the class holds, and every class a
// module may take reaches ArrayNT through WithArrayType.

#include <cstdint>
#include <string>

#include "HostFixture.h"

namespace {

using ndmex_test::Ext;
using ndmex_test::Host;

class ElementAccess : public Host {};
using ndmex_test::Numeric;
using ndmex_test::Owned;
using ndmex_test::Reported;

constexpr int kNumericClasses[] = {ndmex::kLogical, ndmex::kDouble, ndmex::kSingle,
                                   ndmex::kInt8,    ndmex::kUInt8,  ndmex::kInt16,
                                   ndmex::kUInt16,  ndmex::kInt32,  ndmex::kUInt32,
                                   ndmex::kInt64,   ndmex::kUInt64};

TEST_F(ElementAccess, DataRefusesAClassThatDoesNotHoldTheType) {
  Owned i32(Numeric({2, 2}, ndmex::kInt32));
  Owned u8(Numeric({2, 2}, ndmex::kUInt8));
  Owned logical(Numeric({2, 2}, ndmex::kLogical));
  Owned i64(Numeric({2, 2}, ndmex::kInt64));

  EXPECT_EQ(Reported([&] { ndmex::Data<double>(i32.array); }),
            "elements of class int32 read as double");
  EXPECT_EQ(Reported([&] { ndmex::Data<std::uint32_t>(i32.array); }),
            "elements of class int32 read as uint32");
  EXPECT_EQ(Reported([&] { ndmex::Data<bool>(u8.array); }),
            "elements of class uint8 read as logical");
  EXPECT_EQ(Reported([&] { ndmex::Data<signed char>(logical.array); }),
            "elements of class logical read as int8");
  EXPECT_EQ(Reported([&] { ndmex::Data<double>(logical.array); }),
            "elements of class logical read as double");

  EXPECT_NE(ndmex::Data<std::int32_t>(i32.array), nullptr);
  EXPECT_NE(ndmex::Data<const std::uint8_t>(u8.array), nullptr);
  // Logical values are bytes: bool and any unsigned one-byte type read them.
  EXPECT_EQ(static_cast<void*>(ndmex::Data<bool>(logical.array)),
            static_cast<void*>(ndmex::Data<unsigned char>(logical.array)));
  // Both spellings of a 64-bit integer.
  EXPECT_EQ(static_cast<void*>(ndmex::Data<std::int64_t>(i64.array)),
            static_cast<void*>(ndmex::Data<long long>(i64.array)));
}

TEST_F(ElementAccess, DispatchRefusesClassesWithoutElements) {
  Owned text(_mx2nd_CreateString("abc"));
  const int classId = _mx2nd_GetClassID(text.array);
  EXPECT_EQ(Reported([&] { ndmex::WithElementType(classId, "A", [](auto) {}); }),
            "A: class char is not supported");
  EXPECT_EQ(Reported([&] { ndmex::WithArrayType(ndmex::kCell, "B", [](auto) {}); }),
            "B: class cell is not supported");
}

// One generic body over every class: the element type WithArrayType passes wraps the host's
// memory as an ArrayNT and walks it. (With WithElementType's bool and std::int64_t this does not
// compile: ArrayNT has no such element types.)
TEST_F(ElementAccess, EveryClassWrapsAsAnArrayNT) {
  for (int classId : kNumericClasses) {
    Owned array(Numeric({2, 3}, classId));
    const double sum = ndmex::WithArrayType(classId, "A", [&](auto zero) {
      using T = decltype(zero);
      T* data = ndmex::Data<T>(array.array);
      for (int i = 0; i < 6; ++i) data[i] = static_cast<T>(i % 2);
      ArrayNT<T> view(CVector2<int>(0));
      view.Wrap(data, Ext({2, 3}));
      view.SetRoi(Ext({0, 1}), Ext({2, 2}));  // columns 1 and 2
      double total = 0;
      for (Strider s = view.GetStrider(); !s.isEnd(); ++s)
        total += static_cast<double>(view.GetOriginPtr()[s.GetCurrentIndex()]);
      return total;
    });
    EXPECT_EQ(sum, 2.0) << ndmex::ClassName(classId);
  }
}

}  // namespace
