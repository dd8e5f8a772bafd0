// qorvel_core bundles the layer libraries; this unit only gives the archive a member.
namespace qorvel {
const char* core_name() { return "qorvel_core"; }
}  // namespace qorvel
