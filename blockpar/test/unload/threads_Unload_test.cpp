// Loads a module that links blockpar into a program that does not, runs an operation concurrently
// in it and unloads it, as a host does with its modules: the library must stay loaded while its
// workers live, and a process that ends with workers still waiting must end cleanly (CTest sees
// the exit code and the time).

#include <gtest/gtest.h>

#if defined(_WIN32)
#  ifndef WIN32_LEAN_AND_MEAN
#    define WIN32_LEAN_AND_MEAN
#  endif
#  include <windows.h>
#else
#  include <dirent.h>
#  include <dlfcn.h>
#endif

namespace {

#if defined(_WIN32)
using Handle = HMODULE;
Handle Load() { return LoadLibraryA(PROBE_PATH); }
void Unload(Handle module) { FreeLibrary(module); }
void* Symbol(Handle module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(module, name));
}
bool BlockparLoaded() { return GetModuleHandleA("blockpar.dll") != nullptr; }
#else
using Handle = void*;
Handle Load() { return dlopen(PROBE_PATH, RTLD_NOW | RTLD_LOCAL); }
void Unload(Handle module) { dlclose(module); }
void* Symbol(Handle module, const char* name) { return dlsym(module, name); }
bool BlockparLoaded() {
  void* library = dlopen("libblockpar.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (library != nullptr) dlclose(library);
  return library != nullptr;
}

// The threads of this process.
int Threads() {
  int count = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(tasks))
      if (entry->d_name[0] != '.') ++count;
    closedir(tasks);
  }
  return count;
}

#endif

// The probe module, loaded for the object's life.
class Probe {
public:
  Probe() : m_module(Load()) {}
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;
  ~Probe() {
    if (m_module != nullptr) Unload(m_module);
  }
  bool Loaded() const { return m_module != nullptr; }
  int Run(int threads, int tasks) const {
    auto run = reinterpret_cast<int (*)(int, int)>(Symbol(m_module, "probe_run"));
    return run != nullptr ? run(threads, tasks) : -2;
  }
  int Workers() const {
    auto workers = reinterpret_cast<int (*)()>(Symbol(m_module, "probe_workers"));
    return workers != nullptr ? workers() : -2;
  }

private:
  Handle m_module;
};

}  // namespace

// First in this file: on Windows the tests share one process, and a worker pins the library.
TEST(Unload, LibraryThatStartedNoWorkerStaysOnlyOnLinux) {
  ASSERT_FALSE(BlockparLoaded());
  {
    Probe probe;
    ASSERT_TRUE(probe.Loaded());
    EXPECT_EQ(probe.Run(1, 8), 8);
    EXPECT_EQ(probe.Workers(), 0);
  }
#if defined(_WIN32)
  EXPECT_FALSE(BlockparLoaded());
#else
  EXPECT_TRUE(BlockparLoaded()) << "linked with -z nodelete";
#endif
}

// Unloading the module leaves the library, its pool and its idle workers in place; a module
// loaded again finds them.
TEST(Unload, LibraryStaysLoadedWhileItsWorkersLive) {
#if !defined(_WIN32)
  int steady = 0;
#endif
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE(cycle);
    {
      Probe probe;
      ASSERT_TRUE(probe.Loaded());
      if (cycle > 0) {
        EXPECT_EQ(probe.Workers(), 2);
      }
      EXPECT_EQ(probe.Run(3, 16), 16);
      EXPECT_EQ(probe.Workers(), 2);
    }
    EXPECT_TRUE(BlockparLoaded());
#if !defined(_WIN32)
    // Loading the module again starts no further thread.
    if (cycle == 0) steady = Threads();
    EXPECT_EQ(Threads(), steady);
#endif
  }
}

// The module stays loaded, never unloaded: the library meets the process's exit with its workers
// waiting, and the process must end cleanly (no hang, exit code 0).
TEST(Unload, ProcessEndsCleanlyWithWorkersWaiting) {
  static const Probe* const kept = new Probe;
  ASSERT_TRUE(kept->Loaded());
  EXPECT_EQ(kept->Run(3, 16), 16);
  EXPECT_EQ(kept->Workers(), 2);
}
