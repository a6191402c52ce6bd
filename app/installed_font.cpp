#include "app/installed_font.hpp"

#include <filesystem>
#include <system_error>

#include "app/install_paths.hpp"

namespace cavedart::app {

std::string installedFontPath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without /proc (a bare chroot) the program is taken to be where it was installed
  if (error) return installedFontFile;
  return (program.parent_path() / fontFromProgram).lexically_normal().string();
}

}  // namespace cavedart::app
