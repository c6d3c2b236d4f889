// vantorel-columns: the parts of the documentation made from the registries.
//   build/study/vantorel-columns > docs/columns.md   prints the table of every output column;
//   build/study/vantorel-columns --write docs         rewrites docs/columns.md and the
//                                                    generated parts of docs/model.md.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "ReferenceTables.h"
#include "StagedFiles.h"
#include "SummaryColumns.h"

int main(int argc, char** argv) {
  using namespace vantorel::study;
  if (argc == 1) {
    std::cout << ColumnsMarkdown();
    return std::cout.good() ? 0 : 1;
  }
  if (argc != 3 || std::string(argv[1]) != "--write") {
    std::cerr << "usage: vantorel-columns [--write DOCS_DIRECTORY]\n";
    return 2;
  }
  const std::string dir = argv[2];
  std::ifstream model(dir + "/model.md", std::ios::binary);
  std::stringstream page;
  page << model.rdbuf();
  std::string error;
  const auto spliced = SpliceGeneratedParts(page.str(), error);
  if (!model || !spliced) {
    std::cerr << "vantorel-columns: " << dir << "/model.md: " << (model ? error : "cannot be read") << "\n";
    return 1;
  }
  // --write says to replace the pages; both are put in place together or neither is.
  StagedFiles pages;
  const std::string columns = dir + "/columns.md";
  const std::string modelPage = dir + "/model.md";
  if (!pages.Claim({}, {{"", columns}, {"", modelPage}}, true) ||
      !pages.Stage("", columns, ColumnsMarkdown(), Compression::None) ||
      !pages.Stage("", modelPage, *spliced, Compression::None) || !pages.Commit()) {
    std::cerr << "vantorel-columns: cannot write into " << dir << " (" << pages.error() << ")\n";
    return 1;
  }
  return 0;
}
