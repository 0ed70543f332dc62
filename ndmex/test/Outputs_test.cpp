// Outputs: zeros of the asked class and shape, made by the host's functions when large and by
// CreateArrayLike whenever the host cannot or does not give what was asked; unset outputs from the
// Octave adapter where it is linked (here a stand-in of it), CreateOutputLike's otherwise.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "HostFixture.h"

namespace {

using ndmex_test::Ext;
using ndmex_test::Host;

class Outputs : public Host {};
using ndmex_test::Numeric;
using ndmex_test::Owned;
using ndmex_test::Reported;

std::vector<mwSize> Dims(const mxArray* a) {
  const mwSize* d = _mx2nd_GetDimensions(a);
  return {d, d + _mx2nd_GetNumberOfDimensions(a)};
}

// Gives "?" when the host cannot deliver the string, for instance when it does not fit the 32
// bytes with its terminating zero.
std::string Text(const mxArray* a) {
  char buffer[32];
  return _mx2nd_GetString(a, buffer, sizeof buffer) == 0 ? buffer : "?";
}

// Compares raw bytes, 8 per element for double and 1 for any other class, so it suits double and
// the one-byte classes. A 200 x 100 double array is read as 160000 bytes.
bool AllZero(const mxArray* a) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(_mx2nd_GetPr(a));
  std::size_t n = 1;
  for (mwSize d : Dims(a)) n *= d;
  const std::size_t width = _mx2nd_GetClassID(a) == ndmex::kDouble ? 8 : 1;
  for (std::size_t i = 0; i < n * width; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

// A host whose builtin answers every call with `answer(name)` and logs the names called.
void RegisterBuiltin(std::vector<std::string>& calls,
                     std::function<mxArray*(const std::string&, int, mxArray**)> answer) {
  // `calls` is held by reference and must be alive whenever the host calls the function; `answer`
  // is copied.
  mxhost::RegisterFunction("builtin", [&calls, answer](int, mxArray** plhs, int nrhs,
                                                       mxArray** prhs) {
    const std::string name = Text(prhs[0]);
    // Logged before answering, so a call whose answer throws is still counted.
    calls.push_back(name);
    plhs[0] = answer(name, nrhs - 1, prhs + 1);
    return 0;
  });
}

TEST_F(Outputs, CreateArrayMakesZerosOrRefusesTooManyDimensions) {
  Owned out(ndmex::CreateArray(Ext({2, 3, 4}), ndmex::kUInt16));
  EXPECT_EQ(Dims(out.array), (std::vector<mwSize>{2, 3, 4}));
  EXPECT_EQ(_mx2nd_GetClassID(out.array), ndmex::kUInt16);
  // 65 dimensions of extent 1 make a single element, so the number of dimensions alone causes the
  // refusal.
  CVector2<int> many(65);
  for (int k = 0; k < 65; ++k) many[k] = 1;
  EXPECT_EQ(Reported([&] { ndmex::CreateArray(many, ndmex::kDouble); }),
            "too many dimensions for an output (at most 64)");
}

TEST_F(Outputs, SmallOutputsNeverCallTheHost) {
  std::vector<std::string> calls;
  RegisterBuiltin(calls, [](const std::string&, int, mxArray**) { return nullptr; });
  Owned like(Numeric({127, 129}, ndmex::kDouble));  // 16383 elements, one below the limit
  Owned out(ndmex::CreateOutputLike(like.array, ndmex::kDouble));
  // The empty log is the proof here: a null answer would lead to the fallback, whose array has the
  // right shape too.
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Dims(out.array), Dims(like.array));
}

TEST_F(Outputs, LargeOutputsAreTheHostsOwnArrays) {
  std::vector<std::string> calls;
  mxArray* made = nullptr;
  // zeros(shape, class): the host's answer is returned as it is.
  RegisterBuiltin(calls, [&](const std::string& name, int, mxArray** args) {
    EXPECT_EQ(name, "zeros");
    const double* shape = _mx2nd_GetPr(args[0]);
    const mwSize dims[3] = {static_cast<mwSize>(shape[0]), static_cast<mwSize>(shape[1]),
                            static_cast<mwSize>(shape[2])};
    made = _mx2nd_CreateNumericArray(3, dims, ndmex::kDouble, false);
    return made;
  });
  // 64 * 32 * 8 = 16384 elements, exactly the limit, so the host is asked. The shape comes from
  // `like`, the class from the argument.
  Owned like(Numeric({64, 32, 8}, ndmex::kSingle));
  Owned out(ndmex::CreateOutputLike(like.array, ndmex::kDouble));
  EXPECT_EQ(out.array, made);
  EXPECT_EQ(calls, (std::vector<std::string>{"zeros"}));
}

TEST_F(Outputs, OneByteOutputsComeFromFalseRetypedAndReshaped) {
  std::vector<std::string> calls;
  RegisterBuiltin(calls, [&](const std::string& name, int, mxArray** args) -> mxArray* {
    if (name == "false") {
      const double* shape = _mx2nd_GetPr(args[0]);
      const mwSize dims[2] = {static_cast<mwSize>(shape[0]), static_cast<mwSize>(shape[1])};
      return _mx2nd_CreateNumericArray(2, dims, ndmex::kLogical, false);
    }
    if (name == "typecast") {
      // Carries over the first extent only, as for a column of n elements that stays n x 1.
      const mwSize dims[2] = {_mx2nd_GetDimensions(args[0])[0], 1};
      return _mx2nd_CreateNumericArray(2, dims, ndmex::kUInt8, false);
    }
    const double* shape = _mx2nd_GetPr(args[1]);  // reshape(typed, shape)
    const mwSize dims[2] = {static_cast<mwSize>(shape[0]), static_cast<mwSize>(shape[1])};
    return _mx2nd_CreateNumericArray(2, dims, ndmex::kUInt8, false);
  });
  // 256 * 128 = 32768 elements, above the limit. Each of the three steps makes a new array, so the
  // first two must be gone by the end of the test.
  Owned like(Numeric({256, 128}, ndmex::kUInt8));
  Owned out(ndmex::CreateOutputLike(like.array, ndmex::kUInt8));
  EXPECT_EQ(calls, (std::vector<std::string>{"false", "typecast", "reshape"}));
  EXPECT_EQ(Dims(out.array), Dims(like.array));
  EXPECT_EQ(_mx2nd_GetClassID(out.array), ndmex::kUInt8);
}

// Whatever goes wrong on the host's side, the output is CreateArrayLike's, and every array the
// host made on the way is freed (the fixture counts them).
TEST_F(Outputs, AnyHostFailureFallsBackToCreateArrayLike) {
  struct Case {
    const char* what;
    std::function<mxArray*(const std::string&, int, mxArray**)> answer;
  };
  // Each wrong array differs from the right one in a single property. The wrong shape, 100 x 200,
  // has the same 20000 elements, so comparing counts would not reveal it.
  const Case cases[] = {
      {"no answer", [](const std::string&, int, mxArray**) { return nullptr; }},
      {"wrong class",
       [](const std::string&, int, mxArray**) {
         const mwSize dims[2] = {200, 100};
         return _mx2nd_CreateNumericArray(2, dims, ndmex::kSingle, false);
       }},
      {"wrong shape",
       [](const std::string&, int, mxArray**) {
         const mwSize dims[2] = {100, 200};
         return _mx2nd_CreateNumericArray(2, dims, ndmex::kDouble, false);
       }},
      {"complex",
       [](const std::string&, int, mxArray**) {
         const mwSize dims[2] = {200, 100};
         return _mx2nd_CreateNumericArray(2, dims, ndmex::kDouble, true);
       }},
      {"host error",
       [](const std::string&, int, mxArray**) -> mxArray* {
         _mx2nd_ErrMsgTxt("Undefined function");
         return nullptr;
       }},
  };
  Owned like(Numeric({200, 100}, ndmex::kDouble));
  for (const Case& c : cases) {
    std::vector<std::string> calls;
    RegisterBuiltin(calls, c.answer);
    // Called outside Reported, so a host error that got out of CreateOutputLike would fail the
    // test.
    Owned out(ndmex::CreateOutputLike(like.array, ndmex::kDouble));
    // One call per case: after a failure the host is not asked again.
    EXPECT_EQ(calls.size(), 1u) << c.what;
    EXPECT_EQ(Dims(out.array), Dims(like.array)) << c.what;
    EXPECT_EQ(_mx2nd_GetClassID(out.array), ndmex::kDouble) << c.what;
    EXPECT_FALSE(_mx2nd_IsComplex(out.array)) << c.what;
    EXPECT_TRUE(AllZero(out.array)) << c.what;
  }
  // No builtin at all: the stand-in throws its "Undefined function" error.
  mxhost::ClearFunctions();
  Owned out(ndmex::CreateOutputLike(like.array, ndmex::kLogical));
  EXPECT_EQ(_mx2nd_GetClassID(out.array), ndmex::kLogical);
  EXPECT_TRUE(AllZero(out.array));
}

#if defined(__ELF__)
// The adapter's stand-in: answers with `adapterAnswer` (null: "cannot make it") and records what
// it was asked.
std::function<mxArray*(const std::vector<mwSize>&, int)> adapterAnswer;
// At file scope because the adapter is a plain C function and can capture nothing; the test clears
// it before use.
std::vector<std::pair<std::vector<mwSize>, int>> adapterCalls;

TEST_F(Outputs, UninitOutputsComeFromTheAdapterOrElseFromCreateOutputLike) {
  adapterCalls.clear();
  mxArray* made = nullptr;
  adapterAnswer = [&](const std::vector<mwSize>& dims, int classId) {
    return made = _mx2nd_CreateNumericArray(dims.size(), dims.data(), classId, false);
  };
  // Only 3 * 1 * 4 * 2 = 24 elements: the adapter is asked even far below the limit that applies
  // to the host's functions.
  Owned like(Numeric({3, 1, 4, 2}, ndmex::kUInt16));
  Owned out(ndmex::CreateUninitOutputLike(like.array, ndmex::kSingle));
  EXPECT_EQ(out.array, made);
  ASSERT_EQ(adapterCalls.size(), 1u);
  EXPECT_EQ(adapterCalls[0].first, (std::vector<mwSize>{3, 1, 4, 2}));
  EXPECT_EQ(adapterCalls[0].second, ndmex::kSingle);

  // The adapter declines: the output is CreateOutputLike's, zeros of the class and shape.
  adapterAnswer = [](const std::vector<mwSize>&, int) { return nullptr; };
  Owned fallback(ndmex::CreateUninitOutputLike(like.array, ndmex::kLogical));
  // Asked a second time, so declining is decided call by call.
  EXPECT_EQ(adapterCalls.size(), 2u);
  EXPECT_EQ(Dims(fallback.array), Dims(like.array));
  EXPECT_EQ(_mx2nd_GetClassID(fallback.array), ndmex::kLogical);
  EXPECT_TRUE(AllZero(fallback.array));
  adapterAnswer = nullptr;
}
#endif

}  // namespace

#if defined(__ELF__)
// Stands outside the unnamed namespace, which would give it internal linkage and hide it from
// callers in other translation units.
extern "C" mxArray* mxoctave_CreateUninitArray(std::uint64_t ndim, const std::uint64_t* dims,
                                               int classId) {
  // Copied, so that the record does not depend on the caller's memory after the call.
  const std::vector<mwSize> extents(dims, dims + ndim);
  adapterCalls.emplace_back(extents, classId);
  // An empty std::function throws when called, so it is tested first and counts as declining.
  return adapterAnswer ? adapterAnswer(extents, classId) : nullptr;
}
#endif
