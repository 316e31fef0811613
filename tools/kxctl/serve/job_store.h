// The job files the page uploaded or pulled back, each kept in the server's private
// folder under a generated name with its preview and the path the head will follow.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "context.h"

namespace kxctl::serve {

struct PathPoint {
  double x = 0;
  double y = 0;
};

struct Job {
  int id = 0;
  std::string name;        // the document name it is sent as
  std::string fileName;    // as the client called it, for display only
  std::filesystem::path path;
  std::size_t bytes = 0;
  std::string svg;
  std::size_t layers = 0, lines = 0, moves = 0;
  // Every move and line end in order, and the path length up to each.
  std::vector<PathPoint> points;
  std::vector<double> distance;
  PathPoint min, max;      // the bounding box of the points
  bool any = false;

  Json Summary() const;
  // Where along the path (0..100 %) the head at `at` is: the nearest point a little way
  // on from segment `from` (the last one found), or where `from` begins while the head is
  // off the path; gives the segment found in `found`.
  double ProgressAt(PathPoint at, std::size_t from, std::size_t& found) const;
};

class JobStore {
 public:
  JobStore();  // makes the private folder; throws ToolFailure
  ~JobStore(); // removes it with everything in it
  JobStore(const JobStore&) = delete;
  JobStore& operator=(const JobStore&) = delete;

  // Writes `content` under a new name, checks it is a job file and renders it.
  // Throws ApiError 422 for bytes the job file reader refuses.
  std::shared_ptr<const Job> Add(const std::string& content, const std::string& fileName, const std::string& name);
  std::shared_ptr<const Job> Find(int id) const;
  // The newest job sent under `name`, if any.
  std::shared_ptr<const Job> FindByName(const std::string& name) const;
  Json List() const;
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  mutable std::mutex mutex_;
  int nextId_ = 1;
  std::map<int, std::shared_ptr<const Job>> jobs_;
};

}  // namespace kxctl::serve
