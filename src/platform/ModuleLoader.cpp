#include "platform/ModuleLoader.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <sys/stat.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace korvelan {

namespace {

constexpr const char* kPrefix = "korvelan : ";

// An address of this object's own, to ask the dynamic loader which file it
// came from.
const char kAnchor = 0;

// The program itself has an empty name in the loader's list; its file is
// /proc/self/exe, already freed of symbolic links (bin/korvelan is one).
std::string ProgramPath() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  return std::string(buffer, static_cast<size_t>(length));
}

// The file of the object this code is linked into and whether it is a
// shared object (the Python module) rather than the program.
std::string OwnObjectPath(bool& shared_object) {
  shared_object = false;
  Dl_info info{};
  link_map* map = nullptr;
  if (dladdr1(&kAnchor, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 ||
      map == nullptr || map->l_name == nullptr || map->l_name[0] == '\0')
    return ProgramPath();
  shared_object = true;
  char resolved[PATH_MAX];
  if (realpath(map->l_name, resolved) == nullptr) return map->l_name;
  return resolved;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A module resolves what it shares with its loader (the engine, the virtual
// PC) against the loader's own copy: the program exports its symbols, and a
// shared object loaded privately (Python loads its modules so) is made
// global first, so that both use one copy of every object.
void ShareOwnSymbols() {
  bool shared_object = false;
  const std::string path = OwnObjectPath(shared_object);
  if (shared_object) dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL);
}

}  // namespace

std::string ModuleFolder() {
  bool shared_object = false;
  return FolderOf(OwnObjectPath(shared_object));
}

void* LoadModuleEntry(const char* file, const char* entry) {
  const std::string folder = ModuleFolder();
  // Never the current folder instead: a module is code, taken only from
  // where the program lies.
  if (folder.empty()) {
    std::fprintf(stderr,
                 "%sle dossier du programme est introuvable : le module %s ne se charge pas.\n",
                 kPrefix, file);
    return nullptr;
  }
  const std::string path = folder + "/" + file;
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    std::fprintf(stderr,
                 "%sle module %s manque (%s) : cette commande en a besoin ; "
                 "réinstaller KORVELAN.\n",
                 kPrefix, file, path.c_str());
    return nullptr;
  }
  ShareOwnSymbols();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    std::fprintf(stderr, "%sle module %s ne se charge pas : %s\n", kPrefix, path.c_str(),
                 why ? why : "raison inconnue");
    return nullptr;
  }
  dlerror();
  void* symbol = dlsym(handle, entry);
  if (!symbol) {
    std::fprintf(stderr, "%sle module %s n'a pas de point d'entrée %s : réinstaller KORVELAN.\n",
                 kPrefix, path.c_str(), entry);
    dlclose(handle);
    return nullptr;
  }
  // The module stays loaded until the process ends: its functions and the
  // objects it made are in use.
  return symbol;
}

void ReportModuleMismatch(const char* file) {
  std::fprintf(stderr,
               "%sle module %s ne correspond pas à ce programme (une autre version) : "
               "réinstaller KORVELAN.\n",
               kPrefix, file);
}

}  // namespace korvelan
