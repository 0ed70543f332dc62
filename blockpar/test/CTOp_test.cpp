/*
 * Checks how CTOp objects share an error code and how the region operations CTOperation1d and
 * CTOperation2d step through Run. The first tests write a code through one object and read it
 * through another, across copying, assignment and destruction. The typed tests run each body for 3
 * and for 6 RoiData integers, using a subclass that logs every hook it overrides, so the order of
 * calls can be compared with the expected list.
 */
#include <blockpar/blockpar.h>
#include <ndarray/Exception.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Reaches the state without an error cell, which no constructor produces.
class CellDropper : public CTOp {
public:
  void DropErrorCell() { m_pErrorCode.reset(); }
};

// A region operation that logs its steps; PrepareRoi fills RoiData with 10, 11, ... and
// ProcessRoi records the address and values it is given.
template <class Base, int N>
class LoggingRoiOperation : public Base {
public:
  static constexpr int kRoiSize = N;

  void PreProcess() override { log.push_back("PreProcess"); }
  void PrepareRoi() override {
    log.push_back("PrepareRoi");
    // Thrown after the log entry but before the fill, so the log shows that the step was entered.
    if (failInPrepare) throw Exception("prepare failed", 9);
    // RoiData belongs to a base that depends on a template parameter, so the name is only found
    // through this->.
    for (int i = 0; i < N; ++i) this->RoiData[i] = 10 + i;
  }
  void ProcessRoi(int* roi) override {
    log.push_back("ProcessRoi");
    receivedRoi = roi;
    // Copies the values at the time of the call; assign replaces those of an earlier run, so the
    // vector holds N entries however often Run is called.
    receivedValues.assign(roi, roi + N);
  }
  void Finalize() override { log.push_back("Finalize"); }
  bool SetGrainSize() override {
    log.push_back("SetGrainSize");
    return Base::SetGrainSize();
  }
  int MemorySizePerRoi() override {
    log.push_back("MemorySizePerRoi");
    return Base::MemorySizePerRoi();
  }

  std::vector<std::string> log;
  bool failInPrepare = false;
  const int* receivedRoi = nullptr;
  std::vector<int> receivedValues;
};

// Overload resolution picks the length from the base class; 3 and 6 must match the N given in
// RoiOperations.
std::vector<int> RoiOf(const CTOperation1d& op) { return {op.RoiData, op.RoiData + 3}; }
std::vector<int> RoiOf(const CTOperation2d& op) { return {op.RoiData, op.RoiData + 6}; }

}  // namespace

TEST(CTOp, CopiesAndAssignmentsShareOneErrorCell) {
  CTOp source;
  EXPECT_EQ(source.GetErrorCode(), 0);
  CTOp copy(source);
  copy.SetErrorCode(5);
  EXPECT_EQ(source.GetErrorCode(), 5);

  // Assignment in either direction joins the target to the source's cell.
  CTOp assignedTo;
  assignedTo = source;
  assignedTo.SetErrorCode(6);
  EXPECT_EQ(source.GetErrorCode(), 6);
  CTOp assignedFrom;
  // Here source leaves the cell holding 6 for the one assignedFrom made, so the 7 written next
  // must not show in copy or assignedTo.
  source = assignedFrom;
  assignedFrom.SetErrorCode(7);
  EXPECT_EQ(source.GetErrorCode(), 7);
  // The cell source gave up lives on with the copies still using it.
  EXPECT_EQ(copy.GetErrorCode(), 6);
  EXPECT_EQ(assignedTo.GetErrorCode(), 6);
}

TEST(CTOp, ErrorCellOutlivesTheObjectThatMadeIt) {
  auto source = std::make_unique<CTOp>();
  source->SetErrorCode(-3);
  CTOp copy(*source);
  CTOp assigned;
  assigned = *source;
  source.reset();
  EXPECT_EQ(copy.GetErrorCode(), -3);
  // Reading -3 could also come from two separate cells; writing 4 through one survivor and reading
  // it through the other rules that out.
  assigned.SetErrorCode(4);
  EXPECT_EQ(copy.GetErrorCode(), 4);
}

TEST(CTOp, MissingErrorCellRaisesNullPointerException) {
  const struct {
    const char* name;
    std::function<void(CTOp&)> call;
  } cases[] = {
      {"SetErrorCode", [](CTOp& op) { op.SetErrorCode(1); }},
      {"GetErrorCode", [](CTOp& op) { (void)op.GetErrorCode(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CellDropper op;
    op.DropErrorCell();
    // The checks sit in the handler, so without this flag a call that throws nothing would pass.
    bool caught = false;
    try {
      c.call(op);
    } catch (const Exception& e) {
      caught = true;
      EXPECT_EQ(e.GetErrMessage(), "Error Message: Null pointer");
      EXPECT_EQ(e.GetErrCode(), 0);
    }
    EXPECT_TRUE(caught);
  }
}

template <class Op>
class CTOperationNd : public ::testing::Test {};

using RoiOperations = ::testing::Types<LoggingRoiOperation<CTOperation1d, 3>,
                                       LoggingRoiOperation<CTOperation2d, 6>>;
TYPED_TEST_SUITE(CTOperationNd, RoiOperations);

TYPED_TEST(CTOperationNd, NewObjectHasErrorCodeZeroAndZeroRoiData) {
  TypeParam op;
  EXPECT_EQ(op.GetErrorCode(), 0);
  EXPECT_THAT(RoiOf(op), ElementsAreArray(std::vector<int>(TypeParam::kRoiSize, 0)));
}

TYPED_TEST(CTOperationNd, RunCallsTheFourStepsInOrderOnTheObjectsOwnRoiData) {
  TypeParam op;
  op.Run();
  op.Run();
  EXPECT_THAT(op.log, ElementsAre("PreProcess", "PrepareRoi", "ProcessRoi", "Finalize",  //
                                  "PreProcess", "PrepareRoi", "ProcessRoi", "Finalize"));
  // ProcessRoi gets this object's RoiData, holding what PrepareRoi wrote there.
  EXPECT_EQ(op.receivedRoi, op.RoiData);
  std::vector<int> prepared;
  for (int i = 0; i < TypeParam::kRoiSize; ++i) prepared.push_back(10 + i);
  EXPECT_EQ(op.receivedValues, prepared);
  // The error code is neither consulted nor changed by Run.
  op.SetErrorCode(2);
  // Drops the eight entries of the first two runs, so the size below counts this run alone.
  op.log.clear();
  op.Run();
  EXPECT_EQ(op.log.size(), 4u);
  EXPECT_EQ(op.GetErrorCode(), 2);
}

TYPED_TEST(CTOperationNd, GrainAndMemoryDefaultsAreNotUsedByRun) {
  TypeParam op;
  op.Run();
  EXPECT_THAT(op.log, ElementsAre("PreProcess", "PrepareRoi", "ProcessRoi", "Finalize"));
  // These direct calls add to the log themselves, so they must come after the check of what Run
  // logged.
  EXPECT_FALSE(op.SetGrainSize());
  EXPECT_EQ(op.MemorySizePerRoi(), -1);
}

TYPED_TEST(CTOperationNd, ThrowingPrepareRoiSkipsProcessRoiAndFinalize) {
  TypeParam op;
  op.failInPrepare = true;
  try {
    op.Run();
    ADD_FAILURE() << "Run swallowed the exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetErrMessage(), "prepare failed");
    EXPECT_EQ(e.GetErrCode(), 9);
  }
  EXPECT_THAT(op.log, ElementsAre("PreProcess", "PrepareRoi"));
}

TYPED_TEST(CTOperationNd, CopiesCopyEveryRoiIntegerAndShareTheErrorCode) {
  TypeParam source;
  std::vector<int> values;
  for (int i = 0; i < TypeParam::kRoiSize; ++i) {
    // Distinct nonzero values, 100, 200, 300 for size 3, reveal an integer that was skipped or
    // swapped in copying.
    source.RoiData[i] = 100 * (i + 1);
    values.push_back(100 * (i + 1));
  }

  TypeParam copy(source);
  TypeParam assigned;
  assigned = source;
  for (const TypeParam* op : {&copy, &assigned}) EXPECT_EQ(RoiOf(*op), values);

  // RoiData is copied, not shared.
  source.RoiData[TypeParam::kRoiSize - 1] = -1;
  EXPECT_EQ(RoiOf(copy), values);

  copy.SetErrorCode(5);
  EXPECT_EQ(source.GetErrorCode(), 5);
  // The code now travels from the source to a copy, the reverse of the check before.
  source.SetErrorCode(8);
  EXPECT_EQ(assigned.GetErrorCode(), 8);
}
