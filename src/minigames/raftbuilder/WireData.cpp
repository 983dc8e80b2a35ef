#include "minigames/raftbuilder/WireData.h"

#include <algorithm>
#include <string>

#include "core/Log.h"
#include "core/ResourceXml.h"
#include "minigames/MinigameLevelFile.h"

CWireData::CWireData(int level) : levelNumber(level) { Read(); }

CWireData::CWireData(const std::string& path) : levelNumber(-1), m_path(path) { Read(); }

void CWireData::Read() {
  CMinigameLevelFile file;
  refused = true;
  if (!file.Read(GetPath(), kMaxFileBytes)) return;
  // Every point becomes sprites and every tie a rope of 50 tiles: a field that holds more
  // than a level can is refused whole.
  size_t links = 0;
  size_t mostLinks = 0;
  for (const MinigameLevelElement& element : file.GetChildren()) {
    links += element.children.size();
    mostLinks = std::max(mostLinks, element.children.size());
  }
  if (file.GetChildren().size() > size_t(kMaxPoints) || links > size_t(kMaxLinks) ||
      mostLinks > size_t(kMaxLinksPerKnot)) {
    Core::LogPrint(
        "Raft level %s has %zu points (at most %d), %zu ties (at most %d) and a knot with %zu (at most %d); it is not "
        "used\n",
        GetPath().c_str(), file.GetChildren().size(), kMaxPoints, links, kMaxLinks, mostLinks, kMaxLinksPerKnot);
    return;
  }
  refused = false;
  for (const MinigameLevelElement& element : file.GetChildren()) {
    auto item = std::make_shared<CWireItemData>();
    if (!file.GetInt(element, "id", item->id) || !file.GetInt(element, "type", item->type) ||
        !file.GetInt(element, "posX", item->posX) || !file.GetInt(element, "posY", item->posY))
      continue;
    for (const MinigameLevelElement& link : element.children) item->links.push_back(Core::ParseLeadingInt(link.name));
    items.push_back(item);
  }
}

std::string CWireData::GetPath() const {
  return m_path.empty() ? GetMinigameLevelPath(kRaftBuilderLevelPrefix, levelNumber) : m_path;
}

bool CWireData::Save() const {
  CMinigameLevelFile file;
  for (const WireItemDataPtr& item : items) {
    MinigameLevelElement& element = file.AddRecord("Item");
    element.SetAttribute("id", item->id);
    element.SetAttribute("type", item->type);
    element.SetAttribute("posX", item->posX);
    element.SetAttribute("posY", item->posY);
    for (const int link : item->links) element.AddChild(std::to_string(link));
  }
  return file.Write(GetPath());
}
