#include "serve/job_store.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "failure.h"
#include "job_items.h"
#include "kxlib.h"
#include "serve/access.h"
#include "serve/api_error.h"
#include "svg_render.h"

namespace kxctl::serve {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kJobLimit = 100;

// How far ahead of the last place found the head is looked for, and how near the path it
// must be to count as on it.
constexpr double kSearchAheadMm = 100;
constexpr std::size_t kSearchAheadSegments = 64;
constexpr double kOnPathMm = 1.0;

// The job file reader keeps one loaded file per session; the server's uploads share one.
std::mutex readerMutex;

fs::path MakePrivateFolder() {
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  if (error) throw ToolFailure("no temporary folder: " + error.message());
  for (int attempt = 0; attempt < 8; ++attempt) {
    const fs::path folder = base / ("kxctl-serve-" + Access::NewToken().substr(0, 16));
    if (!fs::create_directory(folder, error)) continue;  // taken (or not creatable): another name
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    if (error) {
      fs::remove(folder, error);
      break;
    }
    return folder;
  }
  throw ToolFailure("cannot make a private folder under " + base.string());
}

double Distance(PathPoint a, PathPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The distance from `p` to the segment a-b.
double SegmentDistance(PathPoint p, PathPoint a, PathPoint b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return Distance(p, {a.x + t * dx, a.y + t * dy});
}

// The path as the renderer drew it, arrays copy by copy; the box is the lines' (what is
// cut), or the moves' for a job without lines.
void TracePath(Job& job, const std::vector<PreviewSegment>& path) {
  const bool anyLine = std::any_of(path.begin(), path.end(), [](const PreviewSegment& s) { return s.line; });
  job.points.push_back({path.empty() ? 0 : path.front().fromX, path.empty() ? 0 : path.front().fromY});
  job.distance.push_back(0);
  for (const auto& segment : path) {
    const PathPoint from{segment.fromX, segment.fromY}, to{segment.toX, segment.toY};
    if (from.x != job.points.back().x || from.y != job.points.back().y) {
      job.distance.push_back(job.distance.back() + Distance(job.points.back(), from));
      job.points.push_back(from);
    }
    job.distance.push_back(job.distance.back() + Distance(from, to));
    job.points.push_back(to);
    if (segment.line != anyLine) continue;
    for (const PathPoint p : {from, to}) {
      if (!job.any) {
        job.min = job.max = p;
        job.any = true;
      }
      job.min = {std::min(job.min.x, p.x), std::min(job.min.y, p.y)};
      job.max = {std::max(job.max.x, p.x), std::max(job.max.y, p.y)};
    }
  }
}

}  // namespace

Json Job::Summary() const {
  Json summary{{"id", id},           {"name", name},   {"file_name", fileName}, {"bytes", bytes},
               {"layers", layers},   {"lines", lines}, {"moves", moves},
               {"preview", "/api/jobs/" + std::to_string(id) + "/preview"}};
  if (any) summary["bounds_mm"] = {min.x, min.y, max.x, max.y};
  return summary;
}

double Job::ProgressAt(PathPoint at, std::size_t from, std::size_t& found) const {
  found = std::max<std::size_t>(from, 1);
  if (points.size() < 2 || distance.back() <= 0) return 0;
  const std::size_t start = found;
  // Only a stretch ahead is searched: a path that comes back near where it began (the
  // return to the origin) must not pass for the job's end at its start.
  const double reach = distance[start - 1] + kSearchAheadMm;
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = start; i < points.size(); ++i) {
    if (distance[i - 1] > reach && i >= start + kSearchAheadSegments) break;
    const double d = SegmentDistance(at, points[i - 1], points[i]);
    if (d < best) {
      best = d;
      found = i;
    }
  }
  if (best > kOnPathMm) {
    found = start;  // off the path (a jog, or not yet there): where it was
    return 100.0 * distance[start - 1] / distance.back();
  }
  // Along the nearest segment as far as the head's projection onto it.
  const PathPoint a = points[found - 1], b = points[found];
  const double along = std::min(Distance(a, at), Distance(a, b));
  return std::clamp(100.0 * (distance[found - 1] + along) / distance.back(), 0.0, 100.0);
}

JobStore::JobStore() : folder_(MakePrivateFolder()) {}

JobStore::~JobStore() {
  std::error_code error;
  fs::remove_all(folder_, error);
}

std::shared_ptr<const Job> JobStore::Add(const std::string& content, const std::string& fileName,
                                         const std::string& name) {
  auto job = std::make_shared<Job>();
  {
    std::lock_guard lock(mutex_);
    job->id = nextId_++;
  }
  job->name = name;
  job->fileName = fileName;
  job->bytes = content.size();
  job->path = folder_ / ("job-" + std::to_string(job->id) + ".u");
  {
    std::ofstream out(job->path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out.flush()) throw ToolFailure("cannot write " + job->path.string());
  }
  std::vector<KX_JobDataItem> items;
  {
    std::lock_guard reader(readerMutex);
    // The default session's reader: no controller's session is held up by a file's load.
    KX_SessionUse(0);
    const std::uint32_t valid = KX_IsValidUFile(job->path.string().c_str());
    if (valid != 0) {
      std::error_code error;
      fs::remove(job->path, error);
      const std::string meaning = KX_StatusText("KX_IsValidUFile", valid);
      throw ApiError(422, "not a job file: " + meaning,
                     Json{{"function", "KX_IsValidUFile"}, {"status", valid}, {"meaning", meaning}});
    }
    try {
      items = LoadJobItems(job->path.string());
    } catch (const LibraryFailure& failure) {
      std::error_code error;
      fs::remove(job->path, error);
      throw Declined(422, failure);
    }
  }
  const Preview preview = RenderSvg(items);
  job->svg = preview.svg;
  job->layers = preview.layers;
  job->lines = preview.lines;
  job->moves = preview.moves;
  TracePath(*job, preview.path);
  std::lock_guard lock(mutex_);
  jobs_[job->id] = job;
  // The oldest go first: a server left running for weeks keeps a bounded folder.
  while (jobs_.size() > kJobLimit) {
    std::error_code error;
    fs::remove(jobs_.begin()->second->path, error);
    jobs_.erase(jobs_.begin());
  }
  return job;
}

std::shared_ptr<const Job> JobStore::Find(int id) const {
  std::lock_guard lock(mutex_);
  const auto it = jobs_.find(id);
  return it == jobs_.end() ? nullptr : it->second;
}

std::shared_ptr<const Job> JobStore::FindByName(const std::string& name) const {
  std::lock_guard lock(mutex_);
  for (auto it = jobs_.rbegin(); it != jobs_.rend(); ++it)
    if (it->second->name == name) return it->second;
  return nullptr;
}

Json JobStore::List() const {
  std::lock_guard lock(mutex_);
  Json list = Json::array();
  for (const auto& [id, job] : jobs_) list.push_back(job->Summary());
  return list;
}

}  // namespace kxctl::serve
