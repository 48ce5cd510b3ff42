#include "engine/images/render_pool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>

namespace brv::images {

struct RenderPool::Job {
  std::string bytes;
  std::int64_t cpu_ms = 0;
  std::atomic<bool> cancelled{false};
  bool done = false;  // under the pool's mutex
  SandboxResult result;
};

RenderPool::RenderPool(std::string program, std::vector<std::string> args, SandboxLimits limits, int size)
    : program_(std::move(program)), args_(std::move(args)), limits_(std::move(limits)), size_(std::max(size, 1)) {}

RenderPool::~RenderPool() {
  {
    std::lock_guard lock(mutex_);
    quitting_ = true;
    for (const Ticket& job : queue_) job->cancelled = true;
  }
  queued_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

RenderPool::Ticket RenderPool::Submit(std::string job, std::int64_t cpu_ms) {
  auto ticket = std::make_shared<Job>();
  ticket->bytes = std::move(job);
  ticket->cpu_ms = cpu_ms;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(ticket);
    if (idle_ < static_cast<int>(queue_.size()) && static_cast<int>(workers_.size()) < size_)
      workers_.emplace_back([this] { Work(); });
  }
  queued_.notify_one();
  return ticket;
}

SandboxResult RenderPool::Wait(const Ticket& ticket, const std::function<bool()>& stop) {
  std::unique_lock lock(mutex_);
  while (!ticket->done) {
    answered_.wait_for(lock, std::chrono::milliseconds(20));
    if (ticket->done) break;
    lock.unlock();
    const bool stopped = stop && stop();
    lock.lock();
    if (stopped && !ticket->done) {
      ticket->cancelled = true;
      queue_.erase(std::remove(queue_.begin(), queue_.end(), ticket), queue_.end());
      SandboxResult result;
      result.status = SandboxStatus::Stopped;
      return result;
    }
  }
  return std::move(ticket->result);
}

void RenderPool::Cancel(const Ticket& ticket) {
  std::lock_guard lock(mutex_);
  ticket->cancelled = true;
  queue_.erase(std::remove(queue_.begin(), queue_.end(), ticket), queue_.end());
}

const std::string& RenderPool::JobOf(const Ticket& ticket) { return ticket->bytes; }

void RenderPool::Work() {
  SandboxedServer server(program_, args_, limits_);
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    queued_.wait(lock, [this] { return quitting_ || !queue_.empty(); });
    --idle_;
    if (quitting_) return;
    Ticket job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    const auto cancelled = [&job] { return job->cancelled.load(); };
    const bool used = server.running();
    SandboxResult result = server.Ask(job->bytes, job->cpu_ms, cancelled);
    // The failed child is gone: the new one has drawn nothing before. A new child that
    // could not start or waited on something says more about the machine than about the
    // picture: it gets one more try too.
    const bool machine = result.status == SandboxStatus::NotStarted || result.status == SandboxStatus::TimedOut;
    if (result.status != SandboxStatus::Ok && (used || machine) && !job->cancelled)
      result = server.Ask(job->bytes, job->cpu_ms, cancelled);
    lock.lock();
    job->result = std::move(result);
    job->done = true;
    answered_.notify_all();
  }
}

int RenderPool::RunSize() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (::sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(CPU_COUNT(&cores), 1);
  return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

RenderPools::RenderPools() = default;
RenderPools::~RenderPools() = default;

RenderPool& RenderPools::For(const std::string& program, const SandboxLimits& limits) {
  std::lock_guard lock(mutex_);
  const std::string key = program + '\n' + std::to_string(limits.address_space) + ' ' +
                          std::to_string(limits.max_output) + ' ' + std::to_string(limits.stall_ms);
  auto& pool = pools_[key];
  if (!pool) {
    SandboxLimits kept = limits;
    kept.stop = nullptr;
    pool = std::make_unique<RenderPool>(program, std::vector<std::string>{"serve"}, std::move(kept),
                                        RenderPool::RunSize());
  }
  return *pool;
}

}  // namespace brv::images
