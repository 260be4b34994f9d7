/*
 * Looks up WMI error codes in a fixed table of constant names and descriptions and returns one
 * message text per code. On the first lookup, each table row is composed into a final text and
 * stored in a static vector, built once and never changed afterwards. Each text may get a version
 * prefix, and rows without a description get a text naming the constant. Lookups then
 * binary-search that vector by exact code, so the table must stay in ascending code order. The
 * returned C strings point into the static vector and stay valid for the rest of the program;
 * codes not in the table give nullptr.
 */
#include "collect/wmi/wbem_messages.h"

#include <algorithm>
#include <string>
#include <vector>

namespace quenlar {

namespace {

// One table row: the error code, its constant name and its description. The rows must stay sorted
// by code, ascending and without duplicates, because the composed vector copies this order and
// WbemMessage searches it with lower_bound. A row out of place would make lookups for it, and
// possibly for its neighbours, miss.
struct TWbemConstant {
  // Unsigned, so codes compare numerically in the order they are written. Lookups need an exact
  // match, so gaps in the sequence, such as between 0x80041049 and 0x80041050, simply find no
  // entry.
  std::uint32_t code;
  // Reaches a message only when the description is null, where it becomes part of the reserved
  // text; otherwise the name never appears in any output.
  const char* name;
  const char* description;  // nullptr: reserved, the text names the constant
};

// The descriptions Microsoft's WMI documentation gives for the error constants, in code order.
constexpr TWbemConstant kWbemConstants[] = {
    {0x80041001, "WBEM_E_FAILED", "The call failed."},
    {0x80041002, "WBEM_E_NOT_FOUND", "The object could not be found."},
    {0x80041003, "WBEM_E_ACCESS_DENIED",
     "The current user does not have permission to perform the action."},
    {0x80041004, "WBEM_E_PROVIDER_FAILURE",
     "The provider has failed at some time other than during initialization."},
    {0x80041005, "WBEM_E_TYPE_MISMATCH", "A type mismatch occurred."},
    {0x80041006, "WBEM_E_OUT_OF_MEMORY", "There was not enough memory for the operation."},
    {0x80041007, "WBEM_E_INVALID_CONTEXT", "The context object is not valid."},
    {0x80041008, "WBEM_E_INVALID_PARAMETER", "One of the parameters to the call is not correct."},
    {0x80041009, "WBEM_E_NOT_AVAILABLE",
     "The resource, typically a remote server, is not currently available."},
    {0x8004100A, "WBEM_E_CRITICAL_ERROR",
     "An internal, critical, and unexpected error occurred. Report the error to Microsoft "
     "Technical Support."},
    {0x8004100B, "WBEM_E_INVALID_STREAM",
     "One or more network packets were corrupted during a remote session."},
    {0x8004100C, "WBEM_E_NOT_SUPPORTED", "The feature or operation is not supported."},
    {0x8004100D, "WBEM_E_INVALID_SUPERCLASS", "The parent class specified is not valid."},
    {0x8004100E, "WBEM_E_INVALID_NAMESPACE", "The namespace specified could not be found."},
    {0x8004100F, "WBEM_E_INVALID_OBJECT", "The specified instance is not valid."},
    {0x80041010, "WBEM_E_INVALID_CLASS", "The specified class is not valid."},
    {0x80041011, "WBEM_E_PROVIDER_NOT_FOUND",
     "A provider referenced in the schema does not have a corresponding registration."},
    {0x80041012, "WBEM_E_INVALID_PROVIDER_REGISTRATION",
     "A provider referenced in the schema has an incorrect or incomplete registration."},
    {0x80041013, "WBEM_E_PROVIDER_LOAD_FAILURE",
     "COM cannot locate a provider referenced in the schema."},
    {0x80041014, "WBEM_E_INITIALIZATION_FAILURE",
     "A component, such as a provider, failed to initialize for internal reasons."},
    {0x80041015, "WBEM_E_TRANSPORT_FAILURE",
     "A networking error occurred, preventing normal operation."},
    {0x80041016, "WBEM_E_INVALID_OPERATION",
     "The requested operation is not valid. This error usually applies to invalid attempts to "
     "delete classes or properties."},
    {0x80041017, "WBEM_E_INVALID_QUERY", "The query was not syntactically valid."},
    {0x80041018, "WBEM_E_INVALID_QUERY_TYPE", "The requested query language is not supported."},
    {0x80041019, "WBEM_E_ALREADY_EXISTS",
     "In a put operation, the create-only flag was specified, but the instance already exists."},
    {0x8004101A, "WBEM_E_OVERRIDE_NOT_ALLOWED",
     "It is not possible to perform the add operation on this qualifier because the owning "
     "object does not permit overrides."},
    {0x8004101B, "WBEM_E_PROPAGATED_QUALIFIER",
     "The user attempted to delete a qualifier that was not owned. The qualifier was inherited "
     "from a parent class."},
    {0x8004101C, "WBEM_E_PROPAGATED_PROPERTY",
     "The user attempted to delete a property that was not owned. The property was inherited "
     "from a parent class."},
    {0x8004101D, "WBEM_E_UNEXPECTED",
     "The client made an unexpected and illegal sequence of calls, such as calling "
     "EndEnumeration before calling BeginEnumeration."},
    {0x8004101E, "WBEM_E_ILLEGAL_OPERATION",
     "The user requested an illegal operation, such as spawning a class from an instance."},
    {0x8004101F, "WBEM_E_CANNOT_BE_KEY",
     "There was an illegal attempt to specify a key qualifier on a property that cannot be a "
     "key."},
    {0x80041020, "WBEM_E_INCOMPLETE_CLASS",
     "The current object is not a valid class definition. Either it is incomplete or it has "
     "not been registered with WMI."},
    {0x80041021, "WBEM_E_INVALID_SYNTAX", nullptr},
    {0x80041022, "WBEM_E_NONDECORATED_OBJECT", nullptr},
    {0x80041023, "WBEM_E_READ_ONLY",
     "The property that you are attempting to modify is read-only."},
    {0x80041024, "WBEM_E_PROVIDER_NOT_CAPABLE",
     "The provider cannot perform the requested operation. This can include a query that is "
     "too complex, retrieving an instance, creating or updating a class, deleting a class, or "
     "enumerating a class."},
    {0x80041025, "WBEM_E_CLASS_HAS_CHILDREN",
     "An attempt was made to make a change that invalidates a subclass."},
    {0x80041026, "WBEM_E_CLASS_HAS_INSTANCES",
     "An attempt was made to delete or modify a class that has instances."},
    {0x80041027, "WBEM_E_QUERY_NOT_IMPLEMENTED", nullptr},
    {0x80041028, "WBEM_E_ILLEGAL_NULL",
     "A value of NULL was specified for a property that must have a value, such as one that is "
     "marked by a Key, Indexed, or Not_Null qualifier."},
    {0x80041029, "WBEM_E_INVALID_QUALIFIER_TYPE",
     "The CIM type specified for a qualifier is not valid."},
    {0x8004102A, "WBEM_E_INVALID_PROPERTY_TYPE",
     "The CIM type specified for a property is not valid."},
    {0x8004102B, "WBEM_E_VALUE_OUT_OF_RANGE",
     "The request was made with an out-of-range value or it is incompatible with the type."},
    {0x8004102C, "WBEM_E_CANNOT_BE_SINGLETON",
     "An illegal attempt was made to make a class singleton, such as when the class is derived "
     "from a non-singleton class."},
    {0x8004102D, "WBEM_E_INVALID_CIM_TYPE", "The CIM type specified is not valid."},
    {0x8004102E, "WBEM_E_INVALID_METHOD", "The requested method is not available."},
    {0x8004102F, "WBEM_E_INVALID_METHOD_PARAMETERS",
     "The parameters provided for the method are not valid."},
    {0x80041030, "WBEM_E_SYSTEM_PROPERTY",
     "There was an attempt to get qualifiers on a system property."},
    {0x80041031, "WBEM_E_INVALID_PROPERTY", "The property type is not recognized."},
    {0x80041032, "WBEM_E_CALL_CANCELLED",
     "An asynchronous process has been canceled internally or by the user."},
    {0x80041033, "WBEM_E_SHUTTING_DOWN",
     "The user has requested an operation while WMI is in the process of shutting down."},
    {0x80041034, "WBEM_E_PROPAGATED_METHOD",
     "An attempt was made to reuse an existing method name from a parent class and the "
     "signatures do not match."},
    {0x80041035, "WBEM_E_UNSUPPORTED_PARAMETER",
     "One or more parameter values, such as a query text, is too complex or unsupported."},
    {0x80041036, "WBEM_E_MISSING_PARAMETER_ID", "A parameter was missing from the method call."},
    {0x80041037, "WBEM_E_INVALID_PARAMETER_ID",
     "A method parameter has an ID qualifier that is not valid."},
    {0x80041038, "WBEM_E_NONCONSECUTIVE_PARAMETER_IDS",
     "One or more of the method parameters have ID qualifiers that are out of sequence."},
    {0x80041039, "WBEM_E_PARAMETER_ID_ON_RETVAL",
     "The return value for a method has an ID qualifier."},
    {0x8004103A, "WBEM_E_INVALID_OBJECT_PATH", "The specified object path was not valid."},
    {0x8004103B, "WBEM_E_OUT_OF_DISK_SPACE",
     "Disk is out of space or the 4 GB limit on WMI repository size is reached."},
    {0x8004103C, "WBEM_E_BUFFER_TOO_SMALL",
     "The supplied buffer was too small to hold all of the objects in the enumerator or to "
     "read a string property."},
    {0x8004103D, "WBEM_E_UNSUPPORTED_PUT_EXTENSION",
     "The provider does not support the requested put operation."},
    {0x8004103E, "WBEM_E_UNKNOWN_OBJECT_TYPE",
     "An object with an incorrect type or version was encountered during marshaling."},
    {0x8004103F, "WBEM_E_UNKNOWN_PACKET_TYPE",
     "A packet with an incorrect type or version was encountered during marshaling."},
    {0x80041040, "WBEM_E_MARSHAL_VERSION_MISMATCH", "The packet has an unsupported version."},
    {0x80041041, "WBEM_E_MARSHAL_INVALID_SIGNATURE", "The packet appears to be corrupt."},
    {0x80041042, "WBEM_E_INVALID_QUALIFIER",
     "An attempt was made to mismatch qualifiers, such as putting [key] on an object instead "
     "of a property."},
    {0x80041043, "WBEM_E_INVALID_DUPLICATE_PARAMETER",
     "A duplicate parameter was declared in a CIM method."},
    {0x80041044, "WBEM_E_TOO_MUCH_DATA", nullptr},
    {0x80041045, "WBEM_E_SERVER_TOO_BUSY",
     "The call to IWbemObjectSink::Indicate has failed. The provider can refire the event."},
    {0x80041046, "WBEM_E_INVALID_FLAVOR", "The specified qualifier flavor was not valid."},
    {0x80041047, "WBEM_E_CIRCULAR_REFERENCE",
     "An attempt was made to create a reference that is circular (for example, deriving a "
     "class from itself)."},
    {0x80041048, "WBEM_E_UNSUPPORTED_CLASS_UPDATE", "The specified class is not supported."},
    {0x80041049, "WBEM_E_CANNOT_CHANGE_KEY_INHERITANCE",
     "An attempt was made to change a key when instances or derived classes are already using "
     "the key."},
    {0x80041050, "WBEM_E_CANNOT_CHANGE_INDEX_INHERITANCE",
     "An attempt was made to change an index when instances or derived classes are already "
     "using the index."},
    {0x80041051, "WBEM_E_TOO_MANY_PROPERTIES",
     "An attempt was made to create more properties than the current version of the class "
     "supports."},
    {0x80041052, "WBEM_E_UPDATE_TYPE_MISMATCH",
     "A property was redefined with a conflicting type in a derived class."},
    {0x80041053, "WBEM_E_UPDATE_OVERRIDE_NOT_ALLOWED",
     "An attempt was made in a derived class to override a qualifier that cannot be "
     "overridden."},
    {0x80041054, "WBEM_E_UPDATE_PROPAGATED_METHOD",
     "A method was redeclared with a conflicting signature in a derived class."},
    {0x80041055, "WBEM_E_METHOD_NOT_IMPLEMENTED",
     "An attempt was made to execute a method not marked with [implemented] in any relevant "
     "class."},
    {0x80041056, "WBEM_E_METHOD_DISABLED",
     "An attempt was made to execute a method marked with [disabled]."},
    {0x80041057, "WBEM_E_REFRESHER_BUSY", "The refresher is busy with another operation."},
    {0x80041058, "WBEM_E_UNPARSABLE_QUERY", "The filtering query is syntactically not valid."},
    {0x80041059, "WBEM_E_NOT_EVENT_CLASS",
     "The FROM clause of a filtering query references a class that is not an event class "
     "(not derived from __Event)."},
    {0x8004105A, "WBEM_E_MISSING_GROUP_WITHIN",
     "A GROUP BY clause was used without the corresponding GROUP WITHIN clause."},
    {0x8004105B, "WBEM_E_MISSING_AGGREGATION_LIST",
     "A GROUP BY clause was used. Aggregation on all properties is not supported."},
    {0x8004105C, "WBEM_E_PROPERTY_NOT_AN_OBJECT",
     "Dot notation was used on a property that is not an embedded object."},
    {0x8004105D, "WBEM_E_AGGREGATING_BY_OBJECT",
     "A GROUP BY clause references a property that is an embedded object without using dot "
     "notation."},
    {0x8004105F, "WBEM_E_UNINTERPRETABLE_PROVIDER_QUERY",
     "An event provider registration query (__EventProviderRegistration) did not specify the "
     "classes for which events were provided."},
    {0x80041060, "WBEM_E_BACKUP_RESTORE_WINMGMT_RUNNING",
     "A request was made to back up or restore the repository while it was in use by "
     "WinMgmt.exe, or by the SVCHOST process that contains the WMI service."},
    {0x80041061, "WBEM_E_QUEUE_OVERFLOW",
     "The asynchronous delivery queue overflowed from the event consumer being too slow."},
    {0x80041062, "WBEM_E_PRIVILEGE_NOT_HELD",
     "The operation failed because the client did not have the necessary security privilege."},
    {0x80041063, "WBEM_E_INVALID_OPERATOR", "The operator is not valid for this property type."},
    {0x80041064, "WBEM_E_LOCAL_CREDENTIALS",
     "The user specified a username/password/authority on a local connection. The user must "
     "use a blank username/password and rely on default security."},
    {0x80041065, "WBEM_E_CANNOT_BE_ABSTRACT",
     "The class was made abstract when its parent class is not abstract."},
    {0x80041066, "WBEM_E_AMENDED_OBJECT",
     "An amended object was put without the WBEM_FLAG_USE_AMENDED_QUALIFIERS flag being "
     "specified."},
    {0x80041067, "WBEM_E_CLIENT_TOO_SLOW",
     "The client did not retrieve objects quickly enough from an enumeration."},
    {0x80041068, "WBEM_E_NULL_SECURITY_DESCRIPTOR", "A null security descriptor was used."},
    {0x80041069, "WBEM_E_TIMED_OUT", "The operation timed out."},
    {0x8004106A, "WBEM_E_INVALID_ASSOCIATION", "The association is not valid."},
    {0x8004106B, "WBEM_E_AMBIGUOUS_OPERATION", "The operation was ambiguous."},
    {0x8004106C, "WBEM_E_QUOTA_VIOLATION",
     "WMI is taking up too much memory. This can be caused by low memory availability or "
     "excessive memory consumption by WMI."},
    {0x8004106D, "WBEM_E_RESERVED_001", nullptr},
    {0x8004106E, "WBEM_E_RESERVED_002", nullptr},
    {0x8004106F, "WBEM_E_UNSUPPORTED_LOCALE",
     "The provider does not support the requested locale."},
    {0x80041070, "WBEM_E_HANDLE_OUT_OF_DATE", "The object handle is out-of-date."},
    {0x80041071, "WBEM_E_CONNECTION_FAILED", "The connection to the SQL database failed."},
    {0x80041072, "WBEM_E_INVALID_HANDLE_REQUEST", "The handle request was not valid."},
    {0x80041073, "WBEM_E_PROPERTY_NAME_TOO_WIDE",
     "The property name contains more than 255 characters."},
    {0x80041074, "WBEM_E_CLASS_NAME_TOO_WIDE", "The class name contains more than 255 characters."},
    {0x80041075, "WBEM_E_METHOD_NAME_TOO_WIDE",
     "The method name contains more than 255 characters."},
    {0x80041076, "WBEM_E_QUALIFIER_NAME_TOO_WIDE",
     "The qualifier name contains more than 255 characters."},
    {0x80041077, "WBEM_E_RERUN_COMMAND",
     "The SQL command must be rerun because there is a deadlock in SQL. This can be returned "
     "only when data is being stored in an SQL database."},
    {0x80041078, "WBEM_E_DATABASE_VER_MISMATCH",
     "The database version does not match the version that the WMI repository driver "
     "understands."},
    {0x80041079, "WBEM_E_VETO_DELETE",
     "WMI cannot execute the delete operation because the provider does not allow it."},
    {0x8004107A, "WBEM_E_VETO_PUT",
     "WMI cannot execute the put operation because the provider does not allow it."},
    {0x80041080, "WBEM_E_INVALID_LOCALE",
     "The specified locale identifier was not valid for the operation."},
    {0x80041081, "WBEM_E_PROVIDER_SUSPENDED", "The provider is suspended."},
    {0x80041082, "WBEM_E_SYNCHRONIZATION_REQUIRED",
     "The object must be written to the WMI repository and retrieved again before the "
     "requested operation can succeed."},
    {0x80041083, "WBEM_E_NO_SCHEMA", "The operation cannot be completed; no schema is available."},
    {0x80041084, "WBEM_E_PROVIDER_ALREADY_REGISTERED",
     "The provider cannot be registered because it is already registered."},
    {0x80041085, "WBEM_E_PROVIDER_NOT_REGISTERED", "The provider was not registered."},
    {0x80041086, "WBEM_E_FATAL_TRANSPORT_ERROR", "A fatal transport error occurred."},
    {0x80041087, "WBEM_E_ENCRYPTED_CONNECTION_REQUIRED",
     "The user attempted to set a computer name or domain without an encrypted connection."},
    {0x80042001, "WBEMESS_E_REGISTRATION_TOO_BROAD",
     "The provider registration overlaps with the system event domain."},
    {0x80042002, "WBEMESS_E_REGISTRATION_TOO_PRECISE",
     "A WITHIN clause was not used in this query."},
    {0x80043001, "WBEM_E_RETRY_LATER", nullptr},
    {0x80043002, "WBEM_E_RESOURCE_CONTENTION", nullptr},
};

// Constants added with Windows XP are documented with this prefix.
constexpr std::uint32_t kFirstWindowsXpCode = 0x80041067;

// The prefix depends on the code alone, so every row from the threshold onward gets it, including
// the WBEMESS and retry codes at the end of the table. For example, 0x80041069 gives "Windows XP:
// The operation timed out.", while 0x80041066 gets no prefix.
std::string ComposeMessage(const TWbemConstant& constant) {
  // The result starts as an owned std::string, either empty or the prefix, so the C-string parts
  // below can be appended with plain concatenation.
  std::string text = constant.code >= kFirstWindowsXpCode ? "Windows XP: " : "";
  // A present description is appended as written; the constant name is left out in this case.
  if (constant.description) return text + constant.description;
  // Example of a null description: 0x80041021 gives "Reserved for future use:
  // WBEM_E_INVALID_SYNTAX", and 0x8004106D, being past the threshold, gives "Windows XP: Reserved
  // for future use: WBEM_E_RESERVED_001". So no code in the table ever yields an empty text.
  return text + "Reserved for future use: " + constant.name;
}

// One finished message keyed by its code. The vector of these is filled in table order, so it is
// sorted by code too, which the binary search depends on.
struct TComposed {
  std::uint32_t code;
  // Owns the characters whose c_str() WbemMessage hands out. That pointer lives as long as this
  // element, which is the whole program, because the vector is a const static and is never
  // resized.
  std::string text;
};

// Composed once, so callers get stable C strings.
const std::vector<TComposed>& ComposedMessages() {
  // A function-local static is initialised on the first call only, and C++ makes that
  // initialisation thread-safe, so concurrent first lookups still build the vector exactly once.
  // The lambda is invoked immediately so the static can be const.
  static const std::vector<TComposed> messages = [] {
    std::vector<TComposed> out;
    // Walking the array front to back keeps the composed vector in the same ascending code order
    // that lower_bound in WbemMessage relies on.
    for (const TWbemConstant& constant : kWbemConstants) {
      // Each table row gives exactly one composed entry, so the vector's size always equals
      // WbemMessageCount().
      out.push_back({constant.code, ComposeMessage(constant)});
    }
    // Moved into the static. Nothing modifies it afterwards, which keeps every pointer already
    // returned by WbemMessage valid.
    return out;
  }();
  // A const reference lets callers read the vector but not add entries that could reallocate it
  // and leave handed-out pointers dangling.
  return messages;
}

}  // namespace

// Returns the composed text for an exact code. lower_bound finds the first entry whose code is not
// below the one sought, in logarithmic time over the sorted vector.
const char* WbemMessage(std::uint32_t code) {
  // The first call in the program pays for composing every message; later calls only search.
  const auto& messages = ComposedMessages();
  // The comparator receives the element first and the searched code second, which is the argument
  // order lower_bound uses, and it compares codes only.
  auto it =
      std::lower_bound(messages.begin(), messages.end(), code,
                       [](const TComposed& entry, std::uint32_t c) { return entry.code < c; });
  // For a code not in the table, lower_bound stops at the next larger one: searching 0x8004105E
  // lands on 0x8004105F. This equality test is what turns that into nullptr. A code above the last
  // row reaches end() and is handled by the first test.
  if (it == messages.end() || it->code != code) return nullptr;
  // The pointer refers into the static vector; callers must not free it, and it stays valid after
  // the call returns.
  return it->text.c_str();
}

// Counts every table row, including those without a description. Since the codes are distinct,
// this is also the number of codes WbemMessage answers with a text.
std::size_t WbemMessageCount() {
  // Taken from the array's size at compile time, so calling this does not trigger composing the
  // messages.
  return std::size(kWbemConstants);
}

}  // namespace quenlar
