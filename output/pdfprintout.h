// A printout drawn as a PDF file: the lines the printer would get, on pages
// of the host's paper size or on the labels of a sheet, in DejaVu Sans Mono
// (embedded), code page 437 texts shown as the characters they stand for.
// The file is written through a temporary file beside it and takes its name
// only when the printout is complete.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "output/pagelayout.h"

namespace seeker {

class PdfPrintout {
 public:
  // Pages of the host's paper (Letter unless it names A4), or the labels of
  // `sheet` from label `startLabel` of the first one. Raises the file's
  // error when the temporary file cannot be made.
  PdfPrintout(const std::filesystem::path& file, const LabelSheet* sheet, int startLabel);
  // The same drawn into `memory` (for a print queue, which takes it whole).
  PdfPrintout(std::string& memory, const LabelSheet* sheet, int startLabel);
  ~PdfPrintout();
  PdfPrintout(const PdfPrintout&) = delete;
  PdfPrintout& operator=(const PdfPrintout&) = delete;
  // The printout's next bytes, lines ended by CR LF; raises the file's error.
  void Take(std::string_view bytes);
  // Finishes the document and puts it in place of the file.
  void Commit();
  int pages() const;

 private:
  struct Drawing;
  std::unique_ptr<Drawing> drawing_;
};

}  // namespace seeker
