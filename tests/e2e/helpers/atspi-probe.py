"""Reads the app's accessibility tree from the desktop's AT-SPI bus, as a screen reader does.

Closes the welcome guide and the tour through their own AT-SPI actions (the page behind them is
inert while they are shown), opens the check-in tab the same way, and prints one JSON object:
the names of the tab list's tabs, the names of the check boxes, the holiday calendar's cells
(role and name), and the roles seen. With a third
argument `log`, opens the reading tab instead and gives the number of the log's delete buttons.
"""
import json
import sys
import time

import pyatspi

APP_NAME = sys.argv[1] if len(sys.argv) > 1 else 'qingribu'
DEADLINE = time.time() + float(sys.argv[2] if len(sys.argv) > 2 else 40)
MODE = sys.argv[3] if len(sys.argv) > 3 else 'check'


def walk(node, out):
    try:
        out.append((node.getRoleName(), node.name, node))
        for i in range(min(node.childCount, 500)):
            child = node.getChildAtIndex(i)
            if child is not None:
                walk(child, out)
    except Exception:  # a node that went away while walking
        pass
    return out


def tree():
    desktop = pyatspi.Registry.getDesktop(0)
    out = []
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == APP_NAME:
            walk(app, out)
    return out


def press(role, name):
    for node_role, node_name, node in tree():
        if node_role == role and node_name == name:
            node.queryAction().doAction(0)
            return True
    return False


def until(condition):
    while time.time() < DEADLINE:
        result = condition()
        if result:
            return result
        time.sleep(0.3)
    return None


def log_delete_buttons():
    # The count once two readings a moment apart agree: the list may still be filling in.
    count = lambda: len([1 for r, n, _ in tree() if r == 'push button' and n == '删除这条记录'])
    first = count()
    time.sleep(0.5)
    second = count()
    return second if first == second and second > 0 else None


if MODE == 'log':
    until(lambda: len([1 for r, _, _ in tree() if r == 'page tab']) >= 5)
    press('page tab', '阅读')
    print(json.dumps({'logDeleteButtons': until(log_delete_buttons) or 0}))
    sys.exit(0)

until(lambda: press('link', '暂不设置，直接进入'))
until(lambda: press('push button', '跳过'))
tabs = until(lambda: [n for r, n, _ in tree() if r == 'page tab'] if len([1 for r, _, _ in tree() if r == 'page tab']) >= 5 else None) or []
press('page tab', '打卡')
checks = until(lambda: [n for r, n, _ in tree() if r == 'check box']) or []
print(json.dumps({
    'tabLists': len([1 for r, _, _ in tree() if r == 'page tab list']),
    'tabs': tabs,
    'checkBoxes': checks,
    'calendarCells': [[r, n] for r, n, _ in tree() if n and '项完成' in n],
    'roles': sorted({r for r, _, _ in tree()}),
}, ensure_ascii=False))
