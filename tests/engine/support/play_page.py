#!/usr/bin/env python3
"""Plays an exported page in headless Chromium and reports what it saw.

    play_page.py [--chromium PATH] STEP...

Chromium is driven over its debugging pipe, so nothing listens on the network. The steps run in order:

    open:URL          load the page; then wait until its player has loaded every picture
    goto:URL          load a page that has no player; then wait until it has loaded
    wait:EXPRESSION   poll until the script expression is true (30 s at most: a loaded machine is slow)
    eval:EXPRESSION   print "result " and the expression's value as JSON
    canvas:FILE       save the player's canvas, as the page drew it, as a PNG
    screenshot:FILE   save the whole window as a PNG
    click:X,Y         press and release the mouse at a pixel of the canvas
    tap:X,Y           touch the page at a point of the window, in CSS pixels
    button:NAME       press the control of that class (PVPlay, PVNext, ...)
    key:KEY           press a key on the canvas, by its DOM name (" ", "ArrowRight", "m")
    sleep:SECONDS     let the page run
    viewport:W,H      show the page as a phone of that many CSS pixels would, with touch

Then it prints one line for every message that the page's console or its errors gave ("console LEVEL TEXT") and for
every request the page made ("request URL"). A step that fails prints "failed STEP: WHY" and ends the run with status 1.
A browser that ends by itself is started once more for all the steps, and the first one's lines are not printed.
"""

import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time


class BrowserQuit(RuntimeError):
    """The browser ended by itself."""


class Browser:
    def __init__(self, chromium, profile, scratch):
        self.log_path = os.path.join(scratch, 'browser.log')
        commands_read, self.commands = os.pipe()
        self.replies, replies_write = os.pipe()
        # The graphics work runs in the browser's own process: the browser gives up for good once a process of its
        # own for it has gone a few times, as one may on a loaded machine short of memory.
        arguments = [chromium, '--headless=new', '--remote-debugging-pipe', '--no-sandbox', '--disable-gpu',
                     '--in-process-gpu', '--no-first-run', '--no-default-browser-check',
                     '--disable-background-networking', '--disable-component-update', '--disable-sync',
                     '--disable-extensions', '--mute-audio', '--allow-file-access-from-files',
                     '--autoplay-policy=no-user-gesture-required', '--user-data-dir=' + profile,
                     '--window-size=800,700', 'about:blank']

        def give_pipes():
            os.dup2(commands_read, 3)
            os.dup2(replies_write, 4)

        # The browser's sound client makes its own folders in the temporary folder, and the browser keeps its crash
        # reports and settings caches in the home folder whatever profile it has: keep them all in ours.
        # The temporary folder is named from the browser's working folder: the browser makes its socket in there, and
        # the path of a socket may not be longer than 107 bytes, which one below a deep temporary folder would be.
        # The sound client takes only a whole path for its folders, and made them in /tmp from the relative one.
        environment = dict(os.environ, TMPDIR=os.path.basename(scratch), HOME=scratch,
                           PULSE_RUNTIME_PATH=os.path.join(scratch, 'pulse'))
        for variable in ('XDG_CONFIG_HOME', 'XDG_CACHE_HOME', 'XDG_DATA_HOME'):
            environment.pop(variable, None)
        with open(self.log_path, 'wb') as log:
            self.process = subprocess.Popen(arguments, pass_fds=(3, 4), preexec_fn=give_pipes, env=environment,
                                            cwd=os.path.dirname(scratch),
                                            stdout=log, stderr=log)
        os.close(commands_read)
        os.close(replies_write)
        self.buffer = b''
        self.next_id = 0
        self.events = []
        self.page = None

    def close(self):
        try:
            self.send('Browser.close', to_page=False)
        except Exception:
            pass
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()

    def last_words(self):
        """The end of what the browser wrote, with how it ended, to tell why it quit."""
        try:
            status = self.process.wait(5)
        except subprocess.TimeoutExpired:
            status = None
        with open(self.log_path, 'rb') as log:
            lines = log.read().decode(errors='replace').splitlines()
        return 'status %s; %s' % (status, ' | '.join(lines[-8:]))

    def read_message(self):
        while b'\0' not in self.buffer:
            chunk = os.read(self.replies, 65536)
            if not chunk:
                raise BrowserQuit('the browser quit: ' + self.last_words())
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b'\0', 1)
        return json.loads(message)

    def send(self, method, params=None, to_page=True):
        self.next_id += 1
        message = {'id': self.next_id, 'method': method, 'params': params or {}}
        if to_page and self.page:
            message['sessionId'] = self.page
        try:
            os.write(self.commands, json.dumps(message).encode() + b'\0')
        except BrokenPipeError:
            raise BrowserQuit('the browser quit: ' + self.last_words())
        while True:
            reply = self.read_message()
            if reply.get('id') == self.next_id:
                if 'error' in reply:
                    raise RuntimeError(method + ': ' + reply['error'].get('message', ''))
                return reply.get('result', {})
            if 'method' in reply:
                self.events.append(reply)

    def attach(self):
        target = self.send('Target.createTarget', {'url': 'about:blank'}, to_page=False)['targetId']
        self.page = self.send('Target.attachToTarget', {'targetId': target, 'flatten': True},
                              to_page=False)['sessionId']
        for domain in ('Runtime', 'Log', 'Network', 'Page'):
            self.send(domain + '.enable')

    def evaluate(self, expression):
        reply = self.send('Runtime.evaluate', {'expression': expression, 'returnByValue': True,
                                               'awaitPromise': True})
        if 'exceptionDetails' in reply:
            details = reply['exceptionDetails']
            raise RuntimeError(details.get('exception', {}).get('description', details.get('text', '')))
        return reply['result'].get('value')

    def wait(self, expression, seconds=30):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if self.evaluate('!!(' + expression + ')'):
                return
            time.sleep(0.05)
        raise RuntimeError('timed out waiting for ' + expression)

    def mouse(self, x, y):
        for kind in ('mousePressed', 'mouseReleased'):
            self.send('Input.dispatchMouseEvent', {'type': kind, 'x': x, 'y': y, 'button': 'left',
                                                   'buttons': 1 if kind == 'mousePressed' else 0, 'clickCount': 1,
                                                   'pointerType': 'mouse'})

    def events_of(self):
        for event in self.events:
            method, params = event['method'], event.get('params', {})
            if method == 'Runtime.consoleAPICalled':
                text = ' '.join(str(arg.get('value', arg.get('description', ''))) for arg in params.get('args', []))
                yield 'console %s %s' % (params.get('type'), text)
            elif method == 'Runtime.exceptionThrown':
                details = params.get('exceptionDetails', {})
                yield 'console error %s' % details.get('exception', {}).get('description', details.get('text'))
            elif method == 'Log.entryAdded':
                entry = params.get('entry', {})
                yield 'console %s %s %s' % (entry.get('level'), entry.get('text'), entry.get('url', ''))
            elif method == 'Network.requestWillBeSent':
                yield 'request ' + params.get('request', {}).get('url', '')


CANVAS = "document.querySelector('canvas')"


def run_step(browser, step, say):
    verb, _, argument = step.partition(':')
    if verb == 'open':
        browser.send('Page.navigate', {'url': argument})
        browser.wait("document.readyState === 'complete' && window.qk && qk.views.length > 0 && qk.views[0].ready")
    elif verb == 'goto':
        browser.send('Page.navigate', {'url': argument})
        browser.wait("document.readyState === 'complete'")
    elif verb == 'wait':
        browser.wait(argument)
    elif verb == 'eval':
        say('result ' + json.dumps(browser.evaluate(argument)))
    elif verb == 'canvas':
        address = browser.evaluate(CANVAS + ".toDataURL('image/png')")
        with open(argument, 'wb') as file:
            file.write(base64.b64decode(address.split(',', 1)[1]))
    elif verb == 'screenshot':
        with open(argument, 'wb') as file:
            file.write(base64.b64decode(browser.send('Page.captureScreenshot', {'format': 'png'})['data']))
    elif verb in ('click', 'button'):
        if verb == 'click':
            x, y = (float(part) for part in argument.split(','))
            box = browser.evaluate('(() => { const c = %s; const b = c.getBoundingClientRect(); '
                                   'return [b.left, b.top, b.width / c.width, b.height / c.height]; })()' % CANVAS)
            point = (box[0] + x * box[2], box[1] + y * box[3])
        else:
            point = browser.evaluate('(() => { const b = document.querySelector(".%s").getBoundingClientRect(); '
                                     'return [b.left + b.width / 2, b.top + b.height / 2]; })()' % argument)
        browser.mouse(*point)
    elif verb == 'key':
        browser.evaluate(CANVAS + '.focus()')
        browser.send('Input.dispatchKeyEvent', {'type': 'keyDown', 'key': argument,
                                                'text': argument if len(argument) == 1 else ''})
        browser.send('Input.dispatchKeyEvent', {'type': 'keyUp', 'key': argument})
    elif verb == 'viewport':
        width, height = (int(part) for part in argument.split(','))
        browser.send('Emulation.setDeviceMetricsOverride', {'width': width, 'height': height,
                                                             'deviceScaleFactor': 2, 'mobile': True})
        browser.send('Emulation.setTouchEmulationEnabled', {'enabled': True})
    elif verb == 'tap':
        x, y = (float(part) for part in argument.split(','))
        for kind in ('touchStart', 'touchEnd'):
            points = [{'x': x, 'y': y}] if kind == 'touchStart' else []
            browser.send('Input.dispatchTouchEvent', {'type': kind, 'touchPoints': points})
    elif verb == 'sleep':
        time.sleep(float(argument))
    else:
        raise RuntimeError('unknown step')


def any_process_naming(folder):
    """Whether a running process has the folder in its command line."""
    for process in os.listdir('/proc'):
        try:
            with open('/proc/%s/cmdline' % process, 'rb') as line:
                if folder.encode() in line.read():
                    return True
        except OSError:
            pass
    return False


def wait_for_processes_naming(folder, seconds=10):
    """Waits until no process names the folder: the browser's helpers may outlive it a moment, and make the folders
    of its profile again once they are removed."""
    deadline = time.time() + seconds
    while time.time() < deadline and any_process_naming(folder):
        time.sleep(0.05)


def remove_when_unused(folder, tries=5):
    """Removes the folder once no process names it. A helper that the check just missed, as it started or as it
    wrote into the folder while it was being removed, can make the folder again or keep part of it, so the folder is
    looked at a moment later and removed again while anything of it is there."""
    for _ in range(tries):
        wait_for_processes_naming(folder)
        shutil.rmtree(folder, ignore_errors=True)
        time.sleep(0.2)
        if not os.path.exists(folder) and not any_process_naming(folder):
            return


def play(chromium, arguments, say):
    """Runs the steps in a browser of their own; returns the status. BrowserQuit when the browser ended by itself."""
    folder = tempfile.mkdtemp(prefix='play_page_')
    profile = os.path.join(folder, 'profile')
    scratch = os.path.join(folder, 'tmp')
    os.mkdir(profile)
    os.mkdir(scratch)
    browser = Browser(chromium, profile, scratch)
    status = 0
    try:
        try:
            browser.attach()
        except BrowserQuit:
            raise
        except Exception as error:
            say('failed start: %s' % error)
            return 1
        for step in arguments:
            try:
                run_step(browser, step, say)
            except BrowserQuit:
                raise
            except Exception as error:
                say('failed %s: %s' % (step, error))
                status = 1
                break
        time.sleep(0.2)
        browser.evaluate('0')  # collects the events that came in meanwhile
        for line in browser.events_of():
            say(line.replace('\n', ' '))
    finally:
        browser.close()
        remove_when_unused(folder)
    return status


def main():
    arguments = sys.argv[1:]
    chromium = shutil.which('chromium') or 'chromium'
    if arguments[:1] == ['--chromium']:
        chromium, arguments = arguments[1], arguments[2:]
    # A browser may crash by itself, on a loaded machine above all; the steps begin again once in a new one, and
    # only what that one saw is told.
    for attempt in (1, 2):
        lines = []
        try:
            status = play(chromium, arguments, lines.append)
        except BrowserQuit as quit:
            if attempt == 1:
                sys.stderr.write('play_page: %s; starting it again\n' % quit)
                continue
            lines.append('failed playing: %s' % quit)
            status = 1
        for line in lines:
            print(line)
        return status


if __name__ == '__main__':
    sys.exit(main())
