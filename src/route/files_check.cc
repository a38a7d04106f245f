/*
 * Gathers findings about the program's files in one vector, in the order in which the checks run.
 * CheckFiles reads the configuration and the node list into a Files value under the directory lock
 * and, still holding it, checks the list and the route file. The comparison with a FidoNet
 * nodelist comes after the lock is released and works only on the copies in Files.
 */
#include "route/files_check.h"

#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/disk.h"
#include "base/text.h"
#include "config/config_file.h"
#include "nodes/fido_address.h"
#include "nodes/fido_nodelist.h"
#include "nodes/node_list.h"
#include "nodes/record_faults.h"
#include "route/route_compare.h"
#include "route/route_text.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

// What the files hold, read under the lock.
struct Files {
  std::optional<std::vector<std::string>> config;  // nothing: no TALWICK.CFG
  std::vector<NodeRecord> nodes;
  // Has no value when there is no list file, which skips both length checks.
  std::optional<off_t> list_length;
};

void CheckNodeList(const Files& files, std::vector<Finding>& findings) {
  const std::string file(kNodeFileName);
  if (files.list_length && *files.list_length % kNodeRecordSize != 0) {
    findings.push_back({file, "part record of " +
                                  std::to_string(*files.list_length % kNodeRecordSize) +
                                  " bytes at the end"});
  }
  // The division drops a part record, so only whole records count: 32,770 of them are reported as
  // 3 past the limit.
  if (files.list_length && *files.list_length / kNodeRecordSize > kMaxNodes) {
    findings.push_back({file, std::to_string(*files.list_length / kNodeRecordSize - kMaxNodes) +
                                  " records past the 32,767 the list holds"});
  }
  std::unordered_map<std::string, size_t> first;  // upper-cased address -> record number
  for (size_t i = 0; i < files.nodes.size(); ++i) {
    std::string address = TrimmedAddress(files.nodes[i]);
    std::string number = std::to_string(i + 1);
    if (address.empty()) findings.push_back({file, "record " + number + ": blank address"});
    if (std::optional<std::string> fault = RecordFault(files.nodes[i])) {
      findings.push_back({file, "record " + number + ": " + *fault});
    }
    // emplace keeps the entry already there, so every repeat is reported against the first record
    // with that address. Records 2, 5 and 9 alike give "2 and 5" and "2 and 9".
    auto [it, fresh] = first.emplace(UpperCase(address), i + 1);
    if (!fresh) {
      findings.push_back({file, "records " + std::to_string(it->second) + " and " + number +
                                    ": same address " + address});
    }
  }
}

void CheckRouteFile(const Disk& disk, const Files& files, std::vector<Finding>& findings) {
  const std::string file(kRouteFileName);
  std::unique_ptr<ReadFile> route = disk.OpenForReading(disk.Find(kRouteFileName));
  if (!route) {
    findings.push_back({file, "missing"});
    return;
  }
  // Without a configuration line --make writes nothing either: nothing to compare.
  if (!files.config || files.config->empty()) return;
  std::vector<std::string> header = *files.config;
  // Only the first two values go into the comparison. The resize also supplies an empty second one
  // when the configuration has a single line, so that header[1] exists.
  header.resize(2);
  std::optional<size_t> line =
      FirstDifferingLine(*route, header[0], header[1], files.nodes, LineForm::kAsWritten);
  if (line) {
    findings.push_back({file, "differs from line " + std::to_string(*line) +
                                  " on what --make would write now (stale, or edited by hand)"});
  }
}

// Returns null for a node listed as working, which the caller takes as nothing to report.
const char* Word(FidoNodelistStatus status) {
  switch (status) {
    case FidoNodelistStatus::kDown:
      return "down";
    case FidoNodelistStatus::kHold:
      return "hold";
    case FidoNodelistStatus::kPrivate:
      return "private";
    case FidoNodelistStatus::kListed:
      break;
  }
  return nullptr;
}

void CheckAgainstNodelist(const fs::path& nodelist, const Files& files,
                          std::vector<Finding>& findings) {
  std::optional<uint32_t> own_zone;
  if (files.config && !files.config->empty()) {
    const std::string& own = files.config->front();
    // The address is first parsed with no zone to fall back on, then with zone 0. Only an address
    // that needs the fallback gets the finding; if both attempts fail, `own_zone` stays without a
    // value.
    if (auto node = ParseFidoAddress(own, std::nullopt)) {
      own_zone = node->zone;
    } else if (ParseFidoAddress(own, 0)) {
      // Entries before a nodelist's first Zone line are of no zone: a net/node of the
      // list's is judged among them.
      own_zone = 0;
      findings.push_back({std::string(kConfigFileName),
                          "the system's address " + own +
                              " has no zone: nodes without one are looked for in no zone"});
    }
  }
  // Runs parallel to files.nodes. An address that cannot be parsed still takes its place as an
  // empty entry, so index i means the same node in both.
  std::vector<std::optional<FidoNode>> addresses;
  addresses.reserve(files.nodes.size());
  // Holds the keys of the parsed addresses, so records sharing an address ask for it once.
  std::unordered_set<uint64_t> wanted;
  for (const NodeRecord& node : files.nodes) {
    addresses.push_back(ParseFidoAddress(TrimmedAddress(node), own_zone));
    if (addresses.back()) wanted.insert(addresses.back()->Key());
  }

  FidoNodelistReading reading = ReadFidoNodelist(nodelist, wanted, own_zone);
  const std::string file = nodelist.string();
  // Stops here, because without the nodelist's entries the loop at the end would report each
  // parsed address as unknown.
  if (!reading.failure.empty()) {
    findings.push_back({file, "cannot be read: " + reading.failure, "", true});
    return;
  }
  if (!reading.stated_crc) {
    findings.push_back({file, "CRC: the first line states none"});
  } else if (*reading.stated_crc != reading.crc) {
    findings.push_back({file, "CRC " + std::to_string(*reading.stated_crc) +
                                  " in the first line, " + std::to_string(reading.crc) +
                                  " computed"});
  }
  for (const FidoNodelistFault& fault : reading.faults) {
    findings.push_back({file, "line " + std::to_string(fault.line) + ": " + fault.text});
  }
  if (reading.more_faults > 0) {
    findings.push_back({file, "and " + std::to_string(reading.more_faults) + " more such lines"});
  }
  for (size_t i = 0; i < files.nodes.size(); ++i) {
    // Stays "malformed" when the address was not parsed. Otherwise it becomes "unknown" for a key
    // not found, or the word for its status, where null adds no finding.
    const char* word = "malformed";
    if (addresses[i]) {
      auto it = reading.found.find(addresses[i]->Key());
      word = it == reading.found.end() ? "unknown" : Word(it->second);
    }
    if (word) findings.push_back({"", TrimmedAddress(files.nodes[i]), word});
  }
}

}  // namespace

std::vector<Finding> CheckFiles(const Disk& disk, const std::optional<fs::path>& nodelist,
                                const LockWaitNotice& notice) {
  std::vector<Finding> findings;
  Files files;
  {
    // Held to the end of this block, so that the configuration, the list and the route file are
    // all read in one state. Moving CheckRouteFile out could compare a route file with nodes that
    // have since changed.
    DirLock lock = disk.Lock(notice);
    if (std::optional<std::string> config =
            ReadConfigurationBytes(disk, disk.Find(kConfigFileName))) {
      files.config = ConfigurationValues(*config);
      // A short configuration is reported but kept, as the later checks can work with its first
      // line alone.
      if (files.config->size() < 3) {
        findings.push_back(
            {std::string(kConfigFileName), std::to_string(files.config->size()) +
                                               (files.config->size() == 1 ? " line" : " lines") +
                                               ", fewer than three"});
      }
    } else {
      findings.push_back({std::string(kConfigFileName), "missing"});
    }
    NodeList list = OpenNodeList(disk);
    // Without a list file the nodes stay empty, and the route file is then compared with what an
    // empty list gives.
    if (list.file()) {
      files.nodes = ReadAllNodes(list);
      files.list_length = FileLength(list);
    }
    CheckNodeList(files, findings);
    CheckRouteFile(disk, files, findings);
  }
  if (nodelist) CheckAgainstNodelist(*nodelist, files, findings);
  return findings;
}

}  // namespace talwick
