#include "host/sample_document.h"

#include "host/emf_builder.h"

namespace zq::host {
namespace {

constexpr uint32_t kTransparent = 1;  // background mode
constexpr uint32_t kOpaque = 2;

}  // namespace

Bytes BuildSampleDocument() {
  EmfBuilder emf;
  emf.PageStart(0, 0, 0, 0);
  emf.SaveDc().SetTextColor(0x000000).SetBkMode(kTransparent).RestoreDc();
  emf.PageEnd();

  emf.PageStart(0, 0, kLetterWidth, kLetterHeight);
  emf.SetTextColor(0x0000C0).SetBkMode(kOpaque);
  emf.PageEnd();

  emf.PageStart(0, 0, 16837, 11906);
  emf.SaveDc().SetTextColor(0x808080).RestoreDc();
  emf.PageEnd();
  return emf.Finish();
}

}  // namespace zq::host
