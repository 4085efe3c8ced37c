#pragma once
// A comm node: an addressed endpoint (name, id, type) for KCBL messages, registered with every
// client comm object that carries node frames. This holds its identity and its registration
// with the comm objects.
#include "corvex/comm/packet.h"
#include "corvex/core/llist.h"
#include "corvex/core/types.h"

class CCommBase;
class CCommLocalClientBase;
class CCommRemoteClientBase;

class CORVEX_API CCommNode {
public:
  CCommNode();
  ~CCommNode();
  CCommNode(const CCommNode&) = delete;
  CCommNode& operator=(const CCommNode&) = delete;

  void SetId(XULONG id);
  XLONG SetName(const char* name);
  XULONG GetId() const { return id; }
  // An empty text while no name is set.
  const char* GetName() const { return name ? name : ""; }
  XULONG GetType() const { return nodeType; }
  const char* GetObjName() const { return objName ? objName : ""; }
  XLONG IsPrivate() const { return isPrivate; }
  void SetPrivate(XLONG flag) { isPrivate = flag; }

  // Joins the process's node list and registers with the comm objects; needs a name and an id.
  XLONG InitCommNode(XULONG type);
  // Unregisters from the comm objects, leaves the node list and drops the name.
  void ExitCommNode();

  // ---- Comm objects this node is registered with ----
  XLONG AddCommObject(CCommBase* comm);
  XLONG DeleteCommObject(CCommBase* comm);
  // Registers every node of the process with a newly registered comm object (the remote one
  // only when it carries nodes); 1 when all were registered.
  static XLONG AddLocalCommToCommNode(CCommLocalClientBase* comm);
  static XLONG AddRemoteCommToCommNode(CCommRemoteClientBase* comm);
  static XLONG RemoveLocalCommFromCommNode(CCommLocalClientBase* comm);
  static XLONG RemoveRemoteCommFromCommNode(CCommRemoteClientBase* comm);

protected:
  // Records `text` with the node's ending "(id:.. name:.. type:.. objectname:.."; returns 0.
  XLONG Fail(const char* text) const;

  XLONG initialised;
  XLONG nameSet;
  XLONG idSet;
  XLONG isPrivate;
  CLList commObjects;  // CCommBase*, not owned
  char* objName;
  XULONG id;
  char* name;
  XULONG sessionIndex;
  XULONG nodeType;
};
