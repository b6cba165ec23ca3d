// CQueryAntenna: the query engine's own connection to the map data. It
// opens a map file set and a feature reader through the map file and
// feature reader libraries and creates on them the roam object, the
// geocoder and the map reader that position searches and area matching use.
//
// Open(mapPath, roamPath, configPath) closes first, then creates in this
// order: the map file set (configured on the map path), the feature
// reader, the map reader, the roam object and the geocoder (on the roam's
// handle). Each path is read up to its terminator but never more than the
// 200 bytes of its settings field, so a field the caller left without a
// terminator is taken whole; a null path counts as empty. False on the
// first failure. A failed map file set, feature reader, roam or geocoder
// closes the connection again; a failed map reader returns with the map
// file set and feature reader still held, which the next Close, Open or
// the destructor releases. With a closed or half-open connection the
// engine's calls on roam, geocoder and mapReader answer their failure
// values.
//
// Close(): destroys geocoder, roam and mapReader in this order (created or
// not), then releases the feature reader and the map file set, if held.
// The destructor closes, runs the object release once more and then
// destroys mapReader, geocoder and roam.
//
// Threads: not locked. Opened and closed on the caller's thread; a position
// search uses geocoder and mapReader on the worker thread, one search per
// connection at a time.
#ifndef VN_QUERY_CQUERY_ANTENNA_H_
#define VN_QUERY_CQUERY_ANTENNA_H_

#include <cstddef>

#include "platform/qdx_types.h"
#include "platform/velmap_geocoder.h"
#include "platform/velmap_map_reader.h"
#include "platform/velmap_roam.h"

class CQueryAntenna {
 public:
  // Width of the settings' path fields: the most bytes read of each path.
  static constexpr size_t kPathField = 200;
  // The map path buffer handed to the libraries: 260 characters and NUL.
  static constexpr size_t kMapPathBuffer = 261;

  CQueryAntenna() = default;
  virtual ~CQueryAntenna();
  CQueryAntenna(const CQueryAntenna&) = delete;
  CQueryAntenna& operator=(const CQueryAntenna&) = delete;

  bool Open(const char* mapPath, const char* roamPath, const char* configPath);
  void Close();

  QDX_FILES* files = nullptr;    // owned; null while closed
  QDX_READER* reader = nullptr;  // owned; null while closed
  Velmap::CRoam roam;
  Velmap::CGeocoder geocoder;
  Velmap::CMapReader mapReader;

 private:
  // Step one of Close: the three objects, then the two handles.
  void Release();
};

#endif  // VN_QUERY_CQUERY_ANTENNA_H_
