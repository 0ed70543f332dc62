// A host matrix wrapped as an image without copying, a region walked with the iterator, a
// neighbourhood step table, a block operation, and a failed check caught as an Exception.
#include <cstdio>

#include <blockpar/blockpar.h>
#include <mxbridge/mxbridge.h>
#include <ndarray/ndarray.h>

namespace {

// Sums the ROI of one plane of an image.
class PlaneSum : public CBlockThread {
public:
  PlaneSum(const ArrayNT<double>& image, double* sums) : image_(image), sums_(sums) {}
  void RunBlock(int plane) override {
    ArrayNT<double> view(CVector2<int>(0));
    image_.GetLogicalPlane(plane, view);
    const double* origin = view.GetOriginPtr();
    double sum = 0;
    for (Strider s = view.GetStrider(); !s.isEnd(); ++s) sum += origin[s.GetCurrentIndex()];
    sums_[plane] = sum;
  }

private:
  ArrayNT<double> image_;
  double* sums_;
};

CVector2<int> Vector(std::initializer_list<int> values) {
  CVector2<int> v(static_cast<int>(values.size()));
  int i = 0;
  for (int value : values) v[i++] = value;
  return v;
}

}  // namespace

int main() {
  // A 6 x 5 x 2 double array of the host, filled with its linear indices.
  const mwSize dims[3] = {6, 5, 2};
  mxArray* matrix = _mx2nd_CreateNumericArray(3, dims, 6 /* double */, false);
  double* values = _mx2nd_GetPr(matrix);
  for (int i = 0; i < 60; ++i) values[i] = i;

  // Wrap the host's memory (no copy) and look at the inner 4 x 3 part of each plane.
  ArrayNT<double> image(CVector2<int>(0));
  image.Wrap(values, Vector({6, 5, 2}));
  image.SetRoi(Vector({1, 1, 0}), Vector({4, 3, 2}));
  std::printf("image %d x %d x %d, ROI of %d pixels starting at element %d\n", image.GetDim(0),
              image.GetDim(1), image.GetDim(2), image.GetNumRoiEl(),
              static_cast<int>(image.GetDataPtr() - image.GetOriginPtr()));

  // One task per plane, run as one operation.
  double sums[2] = {0, 0};
  CTOperation operation;
  for (int plane = 0; plane < 2; ++plane) operation.AddTask(new PlaneSum(image, sums));
  operation.run();
  std::printf("ROI sums per plane: %.0f %.0f\n", sums[0], sums[1]);

  // The 8-connected neighbourhood of a pixel of this image, split for two-pass reconstruction.
  ArrayNT<unsigned char> connectivity(Size2d<int>{3, 3});
  for (int i = 0; i < 9; ++i) connectivity.GetOriginPtr()[i] = 1;
  ReconSteps recon(2, image.GetSteps(), connectivity);
  std::printf("neighbour steps:");
  for (int i = 0; i < recon.FullSteps.GetSize(); ++i) std::printf(" %d", recon.FullSteps[i]);
  std::printf("\n");

  // Refused on purpose: SetRoi adds to the current starts (1, 1, 0), so this ROI would start at
  // subscript 6 of dimension 0, whose extent is 6. A failed check arrives as an Exception with
  // the check's text.
  try {
    image.SetRoi(Vector({5, 0, 0}), Vector({4, 3, 2}));
    std::printf("FAILED: a ROI beyond the image was not refused\n");
    _mx2nd_DestroyArray(matrix);
    return 1;
  } catch (const Exception& e) {
    std::printf("refused as expected: %s (code %d)\n", e.GetErrMessage().c_str(), e.GetErrCode());
  }

  _mx2nd_DestroyArray(matrix);
  return 0;
}
