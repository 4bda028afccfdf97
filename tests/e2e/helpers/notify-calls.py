"""Prints the Notify calls the mock notification server has received, as JSON.

Asks the server itself (org.freedesktop.DBus.Mock.GetCalls) rather than parsing its log,
so titles and bodies arrive exactly, whatever characters they hold.
Run with /usr/bin/python3 inside the desktop session (needs python3-dbus).
"""
import json
import dbus

bus = dbus.SessionBus()
mock = bus.get_object('org.freedesktop.Notifications', '/org/freedesktop/Notifications')
calls = mock.GetCalls(dbus_interface='org.freedesktop.DBus.Mock')


def plain(value):
    """D-Bus values as JSON-friendly Python values."""
    if isinstance(value, (dbus.Dictionary, dict)):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (dbus.Array, dbus.Struct, list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, (dbus.String, dbus.ObjectPath, str)):
        return str(value)
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (int, dbus.Byte)):
        return int(value)
    if isinstance(value, float):
        return float(value)
    return str(value)


notes = []
for _timestamp, method, args in calls:
    if method != 'Notify':
        continue
    app_name, replaces_id, icon, summary, body, actions, hints, timeout = args
    notes.append({
        'appName': str(app_name),
        'replacesId': int(replaces_id),
        'icon': str(icon),
        'title': str(summary),
        'body': str(body),
        'actions': plain(actions),
        'hints': plain(hints),
        'timeout': int(timeout),
    })
print(json.dumps(notes, ensure_ascii=False))
